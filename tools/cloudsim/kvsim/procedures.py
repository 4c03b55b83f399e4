"""The stored procedures of the query service. Each handler takes the world,
the caller's context and the statement's arguments, and answers a list of
rows (dicts in column order). Argument counts are checked strictly, so a
client that builds a statement wrongly sees a failure row, not a success.

SQL texts that the client sends (filters and free selects) run on a
read-only connection whose authoriser admits reads of the caller's project
only: every business table is seen through a temporary view that holds the
rows of that firm and project."""

import json
import os
import re
import sqlite3
import time

from .world import ENTITIES  # noqa: F401  (re-exported for the admin tables)

STRUCTURE_KEY = "U02162678K"
NAVIGATION_KEYS = ("FIRST_REC", "PRIOR_REC", "NEXT_REC", "LAST_REC")


class Context:
    def __init__(self, world, user_guid, session_guid, base_url):
        self.world = world
        self.user = user_guid
        self.session = session_guid
        self.base_url = base_url


def failure(message, key="Result_ID"):
    return [{key: 0, "Result_Message": message}]


def ok(**extra):
    row = {"Result_ID": 1}
    row.update(extra)
    return [row]


def _rows(cursor):
    names = [d[0] for d in cursor.description]
    return [{n: v for n, v in zip(names, r) if n != "_pos"} for r in cursor.fetchall()]


# ------------------------------------------------------------ argument shapes

def _std(ctx, args, extra):
    """Checks the standard leading arguments ('' , session, firm, project)
    and the number of those that follow; returns (firm, project, rest) or a
    failure list."""
    if len(args) != 4 + extra:
        return failure("expected %d arguments, got %d" % (4 + extra, len(args)))
    if args[1] != ctx.session:
        return failure("session literal does not match the token")
    firm, project = args[2], args[3]
    db = ctx.world.db
    member = db.execute("SELECT Member_Profile FROM memberships WHERE Firm_GUID=? AND Project_GUID=? AND UserGUID=?",
                        (firm, project, ctx.user)).fetchone()
    if not member:
        return failure("not a member of this project")
    return firm, project, args[4:]


def _session_only(ctx, args, count=2, session_index=1):
    if len(args) != count:
        return failure("expected %d arguments, got %d" % (count, len(args)))
    if args[session_index] != ctx.session:
        return failure("session literal does not match the token")
    return None


# ------------------------------------------------------------ member procedures

def _member_row(ctx, args, session_index):
    """The caller's member record; the profile takes the session first, the
    member info second."""
    bad = _session_only(ctx, args, 2, session_index)
    if bad:
        return bad
    row = ctx.world.db.execute("SELECT UserGUID, Email, DisplayName FROM users WHERE UserGUID=?",
                               (ctx.user,)).fetchone()
    return [{"Member_GUID": row[0], "UserName": row[1], "DisplayName": row[2]}]


def member_profile(ctx, args):
    return _member_row(ctx, args, 0)


def member_session_control(ctx, args):
    if len(args) != 2 or args[1] != ctx.session:
        return [{"RESULT_ID": 0}]
    return [{"RESULT_ID": 1}]


def delete_member(ctx, args):
    bad = _session_only(ctx, args)
    if bad:
        return bad
    db = ctx.world.db
    if db.execute("SELECT Undeletable FROM users WHERE UserGUID=?", (ctx.user,)).fetchone()[0]:
        return failure("this account cannot be deleted")
    db.execute("UPDATE users SET Deleted=1 WHERE UserGUID=?", (ctx.user,))
    db.execute("DELETE FROM memberships WHERE UserGUID=?", (ctx.user,))
    db.execute("DELETE FROM sessions WHERE UserGUID=?", (ctx.user,))
    return [{"Result_ID": 1, "Result_Message": "Account deleted"}]


def member_firms(ctx, args):
    bad = _session_only(ctx, args)
    if bad:
        return bad
    cur = ctx.world.db.execute(
        "SELECT f.Firm_GUID, f.Firm_Name, f.Firm_Activation_Code, f.Firm_Package_Type FROM firms f "
        "WHERE f.Firm_GUID IN (SELECT Firm_GUID FROM memberships WHERE UserGUID=?) ORDER BY f.rowid", (ctx.user,))
    return _rows(cur)


def member_projects(ctx, args):
    bad = _session_only(ctx, args)
    if bad:
        return bad
    cur = ctx.world.db.execute(
        "SELECT p.Project_GUID, p.Firm_GUID, p.Project_Name, p.ProjectMetaFile_LINK FROM projects p "
        "JOIN memberships m ON m.Project_GUID=p.Project_GUID WHERE m.UserGUID=? ORDER BY p.rowid", (ctx.user,))
    rows = _rows(cur)
    for r in rows:
        r["ProjectMetaFile_LINK"] = _expand(ctx, r["ProjectMetaFile_LINK"])
    return rows


def member_info(ctx, args):
    return _member_row(ctx, args, 1)


def project_params(ctx, args):
    if len(args) != 6:
        return failure("expected 6 arguments, got %d" % len(args))
    std = _std(ctx, args[:4], 0)
    if isinstance(std, list):
        return std
    firm, project, _ = std
    cur = ctx.world.db.execute(
        "SELECT Param_GUID, Module_Name, Param_Name, Value_Str, Value_Text, Value_Date, Value_Float, "
        "Value_Integer, Rec_Deleted FROM params WHERE Project_GUID=? ORDER BY _pos", (project,))
    rows = _rows(cur)
    for r in rows:
        r["Value_Text"] = _expand(ctx, r["Value_Text"])
    return rows


_JOIN_CODE = re.compile(r"^[A-Z0-9]{5}-[A-Z0-9]{5}$")


def activation_request(ctx, args):
    """A join code as sent (nothing is upper-cased here) and the device
    identity "model|OS version|device ID"; a second join of the same
    project keeps the one membership."""
    bad = _session_only(ctx, args, 4)
    if bad:
        return bad
    code, identity = args[2], args[3]
    if not _JOIN_CODE.match(code):
        return failure("join code must be FIRM-PROJECT")
    if len(identity.split("|")) != 3:
        return failure("device identity must be model|OS version|device ID")
    firm_code, project_code = code.split("-")
    db = ctx.world.db
    firm = db.execute("SELECT Firm_GUID FROM firms WHERE Firm_Activation_Code=?", (firm_code,)).fetchone()
    if not firm:
        return failure("unknown firm")
    project = db.execute("SELECT Project_GUID FROM projects WHERE Firm_GUID=? AND Project_Code=?",
                         (firm[0], project_code)).fetchone()
    if not project:
        return failure("no such project in this firm")
    db.execute("INSERT OR IGNORE INTO memberships VALUES (?,?,?,0)", (firm[0], project[0], ctx.user))
    return ok(Result_Message="Membership granted")


# ------------------------------------------------------------ project procedures

def _expand(ctx, text):
    return (text or "").replace("{base}", ctx.base_url)


def reports(ctx, args):
    std = _std(ctx, args, 0)
    if isinstance(std, list):
        return std
    rows = _rows(ctx.world.db.execute("SELECT HTML, Description FROM reports WHERE Project_GUID=?", (std[1],)))
    out = []
    for r in rows:
        out.append({k: v for k, v in r.items() if v is not None})
    return out or [{"Description": "No report for this project"}]


def assets(ctx, args):
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    rows = _rows(ctx.world.db.execute(
        "SELECT Asset_FileName, Asset_StorageType, Asset_Physical_Path, Asset_Download_Path FROM assets "
        "WHERE Project_GUID=? ORDER BY _pos", (std[1],)))
    for r in rows:
        r["Asset_Physical_Path"] = _expand(ctx, r["Asset_Physical_Path"])
        r["Asset_Download_Path"] = _expand(ctx, r["Asset_Download_Path"])
    return rows


def user_data(ctx, args):
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    firm, project, (data_id,) = std
    db = ctx.world.db
    if data_id == "UserGUID":
        profile = db.execute("SELECT Member_Profile FROM memberships WHERE Project_GUID=? AND UserGUID=?",
                             (project, ctx.user)).fetchone()[0]
        return [{"RESULT_DATA": ctx.user, "Member_Profile": profile}]
    if data_id == "AllUsersGUID":
        users = [r[0] for r in db.execute("SELECT UserGUID FROM memberships WHERE Project_GUID=? ORDER BY rowid",
                                          (project,))]
        return [{"RESULT_DATA": ";".join(users)}]
    row = db.execute("SELECT RESULT_DATA FROM user_data WHERE Project_GUID=? AND Data_ID=?", (project, data_id)).fetchone()
    return [{"RESULT_DATA": row[0]}] if row else failure("unknown data ID")


def game_data(ctx, args):
    std = _std(ctx, args, 2)
    if isinstance(std, list):
        return std
    firm, project, (command, data) = std
    return _rows(ctx.world.db.execute(
        "SELECT Word, MeanText FROM game_words WHERE Project_GUID=? AND (Command=? OR Command='') "
        "AND (Data=? OR Data='') ORDER BY rowid", (project, command, data)))


def include_member(ctx, args):
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    firm, project, (member,) = std
    db = ctx.world.db
    if not db.execute("SELECT 1 FROM users WHERE UserGUID=? AND Deleted=0", (member,)).fetchone():
        return failure("unknown member")
    db.execute("INSERT OR IGNORE INTO memberships VALUES (?,?,?,0)", (firm, project, member))
    return ok(Result_GUID=member)


def leave_project(ctx, args):
    std = _std(ctx, args, 0)
    if isinstance(std, list):
        return std
    ctx.world.db.execute("DELETE FROM memberships WHERE Project_GUID=? AND UserGUID=?", (std[1], ctx.user))
    return ok()


def send_mail(ctx, args):
    std = _std(ctx, args, 3)
    if isinstance(std, list):
        return std
    firm, project, (to_user, title, body) = std
    ctx.world.db.execute("INSERT INTO mails VALUES (?,?,?,?,?)", (project, ctx.user, to_user, title, body))
    return ok()


def error_log(ctx, args):
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    ctx.world.db.execute("INSERT INTO error_logs VALUES (?,?,?)", (std[1], ctx.user, std[2][0]))
    return ok()


# ------------------------------------------------------------ business tables

def _quote(text):
    return "'" + str(text).replace("'", "''") + "'"


def _scoped_connection(ctx, firm, project):
    """A read-only connection on which each business table is a temporary
    view of this project's rows, and nothing else can be read."""
    conn = ctx.world.read_only()
    views = set()
    scope = "WHERE Firm_GUID=%s AND Project_GUID=%s" % (_quote(firm), _quote(project))
    for entity in ENTITIES:
        columns = "*" if entity != "Threads" else _thread_columns(ctx.world)
        conn.execute('CREATE TEMP VIEW "%s" AS SELECT %s FROM main."t_%s" t %s' % (entity, columns, entity, scope))
        views.add(entity.lower())
    # The thread view: each thread with its pollquiz and the member who saved it.
    columns = ctx.world.entity_columns("Threads")
    pollquiz = "Thread_Pollquiz_GUID" if "Thread_Pollquiz_GUID" in columns else "NULL"
    member = "Saved_By_Member_GUID" if "Saved_By_Member_GUID" in columns else "NULL"
    conn.execute('CREATE TEMP VIEW "ThreadsView" AS SELECT *, %s AS Pollquiz_GUID, %s AS Member_GUID '
                 'FROM main."t_Threads" %s' % (pollquiz, member, scope))
    views.add("threadsview")
    allowed_actions = {sqlite3.SQLITE_SELECT, sqlite3.SQLITE_READ, sqlite3.SQLITE_FUNCTION}

    def authorise(action, arg1, arg2, dbname, source):
        if action not in allowed_actions:
            return sqlite3.SQLITE_DENY
        if action == sqlite3.SQLITE_READ:
            table = (arg1 or "").lower()
            if table in views:
                return sqlite3.SQLITE_OK
            if table.startswith("t_") and (source or "").lower() in views:
                return sqlite3.SQLITE_OK
            return sqlite3.SQLITE_DENY
        return sqlite3.SQLITE_OK

    conn.set_authorizer(authorise)
    budget = [200000]

    def progress():
        budget[0] -= 1
        return 1 if budget[0] <= 0 else 0

    conn.set_progress_handler(progress, 100)
    return conn


# A thread names its linked records in columns Thread_<Kind>_GUID. The
# service answers each link also as <Kind>_GUID (so that a list's selected
# record, "Customer_GUID = '...'", selects its threads) and with the linked
# record's name as Thread_<Kind>_Name.
def _thread_links(world):
    """(link column, alias, name column, entity, entity's name column) of
    every link the threads table has."""
    stored = world.entity_columns("Threads")
    links = []
    for entity, guid_column in ENTITIES.items():
        link = "Thread_" + guid_column
        if entity == "Threads" or link not in stored:
            continue
        name = guid_column[:-len("_GUID")] + "_Name"
        has_name = name in world.entity_columns(entity)
        links.append((link, guid_column, "Thread_" + name, entity, name if has_name else None))
    return links


def _thread_columns(world):
    stored = world.entity_columns("Threads")
    computed = {}
    for link, alias, name_column, entity, entity_name in _thread_links(world):
        if alias not in stored:
            computed[alias] = 't."%s"' % link
        if entity_name:
            looked_up = ('(SELECT e."%s" FROM main."t_%s" e WHERE e."%s" = t."%s" AND e.Project_GUID = t.Project_GUID)'
                         % (entity_name, entity, alias, link))
            computed[name_column] = ('COALESCE(%s, t."%s")' % (looked_up, name_column)
                                     if name_column in stored else looked_up)
        elif name_column not in stored:
            computed[name_column] = "NULL"
    parts = ['t."%s"' % c for c in stored if c not in computed]
    parts += ['%s AS "%s"' % (expr, c) for c, expr in computed.items()]
    return ", ".join(parts)


def _without_thread_aliases(world, record):
    """A saved thread keeps its links; the <Kind>_GUID columns the service
    answers beside them are not stored."""
    stored = world.entity_columns("Threads")
    for link, alias, _name, _entity, _entity_name in _thread_links(world):
        if alias not in stored:
            record.pop(alias, None)
    return record


def _structure_row(ctx, entity):
    types = ctx.world.entity_column_types(entity)
    return {c: (0 if t in ("INTEGER", "REAL") else "") for c, t in types.items() if c != "_pos"}


_ISNULL = re.compile(r"(?i)\bISNULL\s*\(")


def _sqlite_dialect(sql):
    """The service's ISNULL(value, default) is SQLite's IFNULL (ISNULL is an
    operator word there)."""
    return _ISNULL.sub("IFNULL(", sql)


def _select(ctx, firm, project, sql, params=()):
    conn = _scoped_connection(ctx, firm, project)
    try:
        rows = _rows(conn.execute(_sqlite_dialect(sql), params))
        for row in rows:
            for k, v in row.items():
                if isinstance(v, str) and "{base}" in v:
                    row[k] = _expand(ctx, v)
        return rows
    except sqlite3.Error as e:
        return failure("SQL error: %s" % e)
    finally:
        conn.close()


def list_entity(entity, source=None):
    """The list procedure of an entity, reading the view source (the
    entity's own by default)."""
    guid_column = ENTITIES[entity]
    view = source or entity

    def handler(ctx, args):
        std = _std(ctx, args, 2)
        if isinstance(std, list):
            return std
        firm, project, (key, filter_text) = std
        if key == STRUCTURE_KEY:
            return [_structure_row(ctx, entity)]
        if key in ("FIRST_REC", "LAST_REC"):
            conditions = _shown_records(ctx, entity) + (["(%s)" % filter_text] if filter_text.strip() else [])
            where = " WHERE " + " AND ".join(conditions) if conditions else ""
            order = "ASC" if key == "FIRST_REC" else "DESC"
            return _select(ctx, firm, project,
                           'SELECT * FROM "%s"%s ORDER BY _pos %s LIMIT 1' % (view, where, order))
        if key in ("PRIOR_REC", "NEXT_REC"):
            cmp, order = ("<", "DESC") if key == "PRIOR_REC" else (">", "ASC")
            sql = ('SELECT * FROM "{e}" WHERE _pos {c} (SELECT _pos FROM "{e}" WHERE "{g}"=?) '
                   'AND COALESCE(Rec_Reference_GUID, \'\') = (SELECT COALESCE(Rec_Reference_GUID, \'\') '
                   'FROM "{e}" WHERE "{g}"=?) ORDER BY _pos {o} LIMIT 1').format(e=view, c=cmp, g=guid_column,
                                                                                 o=order)
            if "Rec_Reference_GUID" not in ctx.world.entity_columns(entity):
                sql = ('SELECT * FROM "{e}" WHERE _pos {c} (SELECT _pos FROM "{e}" WHERE "{g}"=?) AND ?=? '
                       'ORDER BY _pos {o} LIMIT 1').format(e=view, c=cmp, g=guid_column, o=order)
            return _select(ctx, firm, project, sql, (filter_text, filter_text))
        conditions = _shown_records(ctx, entity)
        if key:
            conditions.append('"%s"=%s' % (guid_column, _quote(key)))
        # A filter may end in an ORDER BY: keep it after the conditions.
        text, order = filter_text.strip(), ""
        m = re.search(r"(?is)\border\s+by\b", text)
        if m:
            text, order = text[:m.start()].strip(), text[m.start():]
        if text:
            conditions.append("(%s)" % text)
        sql = 'SELECT * FROM "%s"' % view
        if conditions:
            sql += " WHERE " + " AND ".join(conditions)
        if order:
            sql += " " + order
        return _with_top_user_flags(ctx, project, _select(ctx, firm, project, sql))

    return handler


def list_meta_files(ctx, args):
    std = _std(ctx, args, 3)
    if isinstance(std, list):
        return std
    firm, project, (key, filter_text, owner) = std
    text = filter_text.strip()
    sql = 'SELECT * FROM "MetaFiles" WHERE Owner_Table=%s AND Owner_GUID=%s' % (_quote(owner), _quote(key))
    if "Owner_Table" not in ctx.world.entity_columns("MetaFiles"):
        return []
    if text:
        sql += " AND " + text
    return _select(ctx, firm, project, sql)


def sql_select(ctx, args):
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    firm, project, (text,) = std
    return _select(ctx, firm, project, text)


def save_entity(entity):
    def handler(ctx, args):
        std = _std(ctx, args, 1)
        if isinstance(std, list):
            return std
        firm, project, (text,) = std
        try:
            record = json.loads(text)
        except ValueError as e:
            return failure("record is not JSON: %s" % e)
        if isinstance(record, list) and len(record) == 1:
            record = record[0]
        if not isinstance(record, dict):
            return failure("record is not a JSON object")
        record["Firm_GUID"], record["Project_GUID"] = firm, project
        if entity == "Threads":
            record["Saved_By_Member_GUID"] = ctx.user
        _stamp_saver(ctx, entity, project, record)
        guid = ctx.world.insert_record(entity, record)
        _record_uploaded_pictures(ctx, firm, project, entity, guid, record)
        return ok(Result_GUID=guid)

    return handler


def _json_rows(text, what):
    """The rows of a JSON array (or of one object), or why there are none."""
    try:
        rows = json.loads(text)
    except ValueError as e:
        return "%s are not JSON: %s" % (what, e)
    if isinstance(rows, dict):
        rows = [rows]
    if not isinstance(rows, list) or not rows:
        return "%s must be a non-empty JSON array" % what
    return rows


def save_threads(ctx, args):
    """One thread or an array of them in one transaction: a known
    Thread_GUID updates its row, an empty one inserts a new thread."""
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    firm, project, (text,) = std
    rows = _json_rows(text, "threads")
    if isinstance(rows, str):
        return failure(rows)
    if not all(isinstance(r, dict) for r in rows):
        return failure("threads must be a JSON object or a non-empty array of objects")
    world = ctx.world
    guid = ""
    with world.lock:
        world.db.execute("BEGIN")
        try:
            for row in rows:
                record = _without_thread_aliases(world, dict(row))
                record["Firm_GUID"], record["Project_GUID"] = firm, project
                record["Saved_By_Member_GUID"] = ctx.user
                _stamp_saver(ctx, "Threads", project, record)
                guid = world.insert_record("Threads", record)
                _record_uploaded_pictures(ctx, firm, project, "Threads", guid, record)
            world.db.execute("COMMIT")
        except Exception as e:  # noqa: BLE001  (any failure undoes the whole array)
            world.db.execute("ROLLBACK")
            return failure("threads not stored: %s" % e)
    return ok(Result_GUID=guid)


def _answer_row_problem(db, project, row):
    """Why an answer row cannot be stored, or None."""
    if not isinstance(row, dict):
        return "an answer is not a JSON object"
    for column in ("Answer_Question_GUID", "Answer_Thread_GUID"):
        if not str(row.get(column) or ""):
            return "an answer has no %s" % column
    guid = str(row.get("Answer_GUID") or "")
    if str(row.get("Rec_Deleted", "0")) == "1" and not guid:
        return "a deletion names no Answer_GUID"
    if guid and not db.execute('SELECT 1 FROM "t_PollquizAnswers" WHERE Answer_GUID=? AND Project_GUID=?',
                               (guid, project)).fetchone():
        return "unknown Answer_GUID %s" % guid
    return None


def save_pollquiz_answers(ctx, args):
    """An array of answers in one transaction: an empty Answer_GUID inserts,
    a known one updates (Rec_Deleted 1 marks it deleted); one bad row stores
    nothing. The answer takes its thread and its question's pollquiz."""
    std = _std(ctx, args, 1)
    if isinstance(std, list):
        return std
    firm, project, (text,) = std
    rows = _json_rows(text, "answers")
    if isinstance(rows, str):
        return failure(rows)
    world = ctx.world
    with world.lock:
        db = world.db
        for row in rows:
            problem = _answer_row_problem(db, project, row)
            if problem:
                return failure(problem)
        db.execute("BEGIN")
        try:
            for row in rows:
                record = dict(row)
                record["Rec_Deleted"] = 1 if str(record.get("Rec_Deleted", "0")) == "1" else 0
                record["Firm_GUID"], record["Project_GUID"] = firm, project
                record["Thread_GUID"] = record["Answer_Thread_GUID"]
                question = db.execute('SELECT Pollquiz_GUID FROM "t_PollquizQuestions" WHERE Question_GUID=?',
                                      (record["Answer_Question_GUID"],)).fetchone()
                if question:
                    record["Pollquiz_GUID"] = question[0]
                world.insert_record("PollquizAnswers", record)
            db.execute("COMMIT")
        except Exception as e:  # noqa: BLE001  (any failure undoes the whole array)
            db.execute("ROLLBACK")
            return failure("answers not stored: %s" % e)
    return ok()


# ------------------------------------------------------------ who wrote a record

# The member profile of a project manager, the project's top users.
TOP_USER_PROFILE = 1
TOP_USER_FLAGS = ("Rec_IsTopUserModified", "Rec_IsRecordModifier", "Rec_IsRecordOwner")


def _shown_records(ctx, entity):
    """The conditions every list of the entity keeps to: a record saved with
    Rec_Deleted 1 is gone from the lists."""
    if "Rec_Deleted" not in ctx.world.entity_columns(entity):
        return []
    return ["CAST(IFNULL(Rec_Deleted, 0) AS INTEGER) <> 1"]


def _with_top_user_flags(ctx, project, rows):
    """Records that know who wrote them (Rec_UserID, the member who made the
    record, and Rec_UpUserID, the last one to save it) tell the caller
    whether a top user saved it last, whether the caller did, and whether
    the caller made it."""
    if isinstance(rows, list) and rows and "Result_Message" in rows[0]:
        return rows
    db = ctx.world.db
    for row in rows:
        if "Rec_UpUserID" not in row:
            continue
        modifier, owner = row.get("Rec_UpUserID") or "", row.get("Rec_UserID") or ""
        profile = db.execute("SELECT Member_Profile FROM memberships WHERE Project_GUID=? AND UserGUID=?",
                             (project, modifier)).fetchone()
        row["Rec_IsTopUserModified"] = 1 if profile and profile[0] == TOP_USER_PROFILE else 0
        row["Rec_IsRecordModifier"] = 1 if modifier == ctx.user else 0
        row["Rec_IsRecordOwner"] = 1 if owner == ctx.user else 0
    return rows


def _stamp_saver(ctx, entity, project, record):
    """The saver becomes the record's last writer, and its maker when the
    record is new; the flags a list answered are not stored."""
    for flag in TOP_USER_FLAGS:
        record.pop(flag, None)
    guid_column = ENTITIES[entity]
    guid = str(record.get(guid_column) or "")
    known = guid and ctx.world.db.execute('SELECT 1 FROM "t_%s" WHERE "%s"=? AND Project_GUID=?'
                                          % (entity, guid_column), (guid, project)).fetchone()
    record["Rec_UpUserID"] = ctx.user
    if not known:
        record["Rec_UserID"] = ctx.user

# ------------------------------------------------------------ pictures of a record

def _record_uploaded_pictures(ctx, firm, project, entity, guid, record):
    """A saved <prefix>_Images_List names the record's pictures: stored ones
    by their MetaFile_ID, new ones by the name the upload answered. Each
    upload name becomes a MetaFiles row of the record (owner table: the
    entity's name in upper case), its link the uploaded file; "000" and the
    IDs already stored add nothing."""
    lists = [v for k, v in record.items() if k.endswith("_Images_List") and isinstance(v, str)]
    if not lists:
        return
    world = ctx.world
    db = world.db
    known = {str(r[0]) for r in db.execute('SELECT MetaFile_ID FROM "t_MetaFiles" WHERE Project_GUID=?', (project,))}
    folder = os.path.join(world.dir, "media")
    for name in (n.strip() for n in lists[0].split(",")):
        if not name or name == "000" or name in known or "/" in name or name.startswith("."):
            continue
        if not os.path.isfile(os.path.join(folder, name)):
            continue
        numbers = [int(k) for k in known if k.isdigit()]
        new_id = str(max(numbers, default=0) + 1)
        known.add(new_id)
        world.insert_record("MetaFiles", {
            "Firm_GUID": firm, "Project_GUID": project, "MetaFile_ID": new_id, "Owner_Table": entity.upper(),
            "Owner_GUID": guid, "MetaFile_Name": name, "MetaFile_LINK": "{base}/media/" + name,
            "Upload_Date": time.strftime("%Y-%m-%d %H:%M:%S")})


# ------------------------------------------------------------ dispatch

HANDLERS = {
    "PrgProc_SG_GetMemberProfile": member_profile,
    "PrgProc_MemberSessionControl": member_session_control,
    "PrgProc_SG_DelMember": delete_member,
    "PrgProc_SG_Cloud_ListOfMemberFirms": member_firms,
    "PrgProc_SG_Cloud_ListOfMemberProjects": member_projects,
    "PrgProc_SG_Cloud_ListOfFirmProjectParams": project_params,
    "PrgProc_SG_Cloud_DoMemberActivationRequest": activation_request,
    "PrgProc_SG_Cloud_ListOfMemberInfo": member_info,
    "PrgProc_SG_Cloud_ListOfFirmProjectReports": reports,
    "PrgProc_SG_Cloud_ListOfFirmProjectMetaFiles": list_meta_files,
    "PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect": sql_select,
    "PrgProc_SG_Cloud_ListOfProjectAssets": assets,
    "PrgProc_SG_Cloud_GetFirmProjectUserData": user_data,
    "PrgProc_SG_Cloud_ServiceGameEngineGetData": game_data,
    "PrgProc_SG_Cloud_DoMemberIncludeToProjectInApp": include_member,
    "PrgProc_SG_Cloud_DoMemberActivationRemovedSelf": leave_project,
    "PrgProc_SG_Cloud_DoMemberSendMailNoReplay": send_mail,
    "PrgProc_SG_Cloud_AddedProjectErrorUpdate": error_log,
}

for _entity in ENTITIES:
    if _entity != "MetaFiles":
        HANDLERS["PrgProc_SG_Cloud_ListOfFirmProject" + _entity] = list_entity(_entity)

_SAVES = {"Item": "Items", "Product": "Products", "Customer": "Customers", "Task": "Tasks", "Employee": "Employees",
          "Thread": "Threads", "TType": "TTypes", "Member": "Members", "Group": "Groups", "Master": "Masters",
          "Activity": "Activities", "ThreadDetail": "ThreadDetails", "Pollquiz": "Pollquizs",
          "PollquizAnswer": "PollquizAnswers"}
for _word, _entity in _SAVES.items():
    HANDLERS["PrgProc_SG_Cloud_InsertUpdateP" + _word] = save_entity(_entity)
HANDLERS["PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer"] = save_pollquiz_answers
HANDLERS["PrgProc_SG_Cloud_InsertUpdatePThread"] = save_threads

# The view of threads is a list procedure of its own over the same table.
HANDLERS["PrgProc_SG_Cloud_ListOfFirmProjectThreadsView"] = list_entity("Threads", "ThreadsView")

