"""A world: one copy of the cloud's data loaded from a fixture folder into a
SQLite database of its own, with its sessions, faults and call log. The
default world serves the root paths; tests make worlds of their own so that
parallel tests never see each other's data or faults."""

import json
import os
import shutil
import sqlite3
import tempfile
import threading
import time
import uuid

from . import encoding, settings

# Business tables: entity word of the procedures -> the GUID column that keys it.
ENTITIES = {
    "Items": "Item_GUID",
    "Products": "Product_GUID",
    "Customers": "Customer_GUID",
    "Tasks": "Task_GUID",
    "Employees": "Employee_GUID",
    "Threads": "Thread_GUID",
    "TTypes": "TType_GUID",
    "Members": "PMember_GUID",
    "Groups": "Group_GUID",
    "Masters": "Master_GUID",
    "Activities": "Activity_GUID",
    "ThreadDetails": "Detail_GUID",
    "Pollquizs": "Pollquiz_GUID",
    "PollquizAnswers": "Answer_GUID",
    "PollquizQuestions": "Question_GUID",
    "PollquizChoices": "Choice_GUID",
    "MetaFiles": "MetaFile_ID",
}

_SCHEMA = """
CREATE TABLE users (UserGUID TEXT PRIMARY KEY, Email TEXT, Digest TEXT, DisplayName TEXT,
    State TEXT, ActivationCode TEXT, ResetCode TEXT, IpBlocked INTEGER DEFAULT 0, Deleted INTEGER DEFAULT 0,
    Undeletable INTEGER DEFAULT 0);
CREATE TABLE sessions (SessionGUID TEXT PRIMARY KEY, UserGUID TEXT, Exp INTEGER, Token TEXT);
CREATE TABLE firms (Firm_GUID TEXT PRIMARY KEY, Firm_Name TEXT, Firm_Activation_Code TEXT,
    Firm_Package_Type INTEGER);
CREATE TABLE projects (Project_GUID TEXT PRIMARY KEY, Firm_GUID TEXT, Project_Name TEXT,
    ProjectMetaFile_LINK TEXT, Project_Code TEXT);
CREATE TABLE memberships (Firm_GUID TEXT, Project_GUID TEXT, UserGUID TEXT, Member_Profile INTEGER,
    PRIMARY KEY (Project_GUID, UserGUID));
CREATE TABLE params (Project_GUID TEXT, Param_GUID TEXT, Module_Name TEXT, Param_Name TEXT, Value_Str TEXT,
    Value_Text TEXT, Value_Date TEXT, Value_Float TEXT, Value_Integer TEXT, Rec_Deleted TEXT, _pos INTEGER);
CREATE TABLE assets (Project_GUID TEXT, Asset_FileName TEXT, Asset_StorageType INTEGER,
    Asset_Physical_Path TEXT, Asset_Download_Path TEXT, _pos INTEGER);
CREATE TABLE reports (Project_GUID TEXT, HTML TEXT, Description TEXT);
CREATE TABLE user_data (Project_GUID TEXT, Data_ID TEXT, RESULT_DATA TEXT);
CREATE TABLE game_words (Project_GUID TEXT, Command TEXT, Data TEXT, Word TEXT, MeanText TEXT);
CREATE TABLE mails (Project_GUID TEXT, FromUser TEXT, ToUser TEXT, Title TEXT, Body TEXT);
CREATE TABLE error_logs (Project_GUID TEXT, UserGUID TEXT, Text TEXT);
CREATE TABLE notifications (Operation TEXT, SessionGuid TEXT, Users TEXT, FirmGuid TEXT, ProjectGuid TEXT,
    Title TEXT, Body TEXT);
"""

BRACKET_OPEN, BRACKET_CLOSE = "&(&", "&)&"

# The columns the service keeps on every business record besides its key and
# its firm and project: a record's structure (a list by the structure key)
# always has them, whether a fixture's rows give them or not.
RECORD_COLUMNS = ("Rec_Reference_GUID", "Rec_Date", "Rec_UpDate", "Rec_Location", "Rec_UpLocation",
                  "Rec_Deleted")


def escape_brackets(text):
    return text.replace("[", BRACKET_OPEN).replace("]", BRACKET_CLOSE)


class World:
    def __init__(self, world_id, fixtures_root, fixture):
        self.id = world_id
        self.fixtures_root = fixtures_root
        self.lock = threading.RLock()
        self.dir = tempfile.mkdtemp(prefix="cloudsim-%s-" % world_id)
        self.log = []
        self.faults = []
        self.token_ttl = settings.TOKEN_TTL_SECONDS
        self.expire_sessions = False
        self.login_reply = None
        self.chat_token = "sk-cloudsim"
        self.chat_replies = []
        self.books_layout = "pretty"
        self.books_reply = None
        self.static_dir = None
        self.content_types = {}
        self.reference_codes = set()
        self.outbox = []
        self.db = None
        self.load(fixture)

    # ------------------------------------------------------------ loading

    def load(self, fixture):
        with self.lock:
            folder = fixture if os.path.isabs(fixture) else os.path.join(self.fixtures_root, fixture)
            with open(os.path.join(folder, "fixture.json"), encoding="utf-8") as f:
                spec = json.load(f)
            self.spec = spec
            if self.db is not None:
                self.db.close()
            self.path = os.path.join(self.dir, "cloud-%s.db" % uuid.uuid4().hex)
            self.db = sqlite3.connect(self.path, check_same_thread=False, isolation_level=None)
            # A throwaway database: no syncing, one transaction for the load.
            self.db.execute("PRAGMA synchronous=OFF")
            self.db.execute("PRAGMA journal_mode=MEMORY")
            self.db.executescript(_SCHEMA)
            self.static_dir = os.path.join(folder, "static")
            self.content_types = spec.get("content_types", {})
            self.reference_codes = set(spec.get("reference_codes", []))
            self.outbox = []
            self.log = []
            self.faults = []
            self.expire_sessions = False
            self.login_reply = None
            self.books_layout = "pretty"
            self.books_reply = None
            self.db.execute("BEGIN")
            self._load_spec(folder, spec)
            self.db.execute("COMMIT")

    def _load_spec(self, folder, spec):
        db = self.db
        for u in spec.get("users", []):
            digest = u.get("Digest") or encoding.sha256_hex(u.get("Password", ""))
            db.execute("INSERT INTO users VALUES (?,?,?,?,?,?,?,?,?,?)",
                       (u["UserGUID"], u["Email"].lower(), digest, u.get("DisplayName", ""),
                        u.get("State", "active"), u.get("ActivationCode", ""), u.get("ResetCode", ""),
                        1 if u.get("IpBlocked") else 0, 1 if u.get("Deleted") else 0,
                        1 if u.get("Undeletable") else 0))
        for f in spec.get("firms", []):
            db.execute("INSERT INTO firms VALUES (?,?,?,?)",
                       (f["Firm_GUID"], f["Firm_Name"], f.get("Firm_Activation_Code", ""),
                        f.get("Firm_Package_Type", 0)))
        for p in spec.get("projects", []):
            db.execute("INSERT INTO projects VALUES (?,?,?,?,?)",
                       (p["Project_GUID"], p["Firm_GUID"], p["Project_Name"], p.get("ProjectMetaFile_LINK", ""),
                        p.get("Project_Code", "")))
        for m in spec.get("memberships", []):
            firm = self._firm_of(m["Project_GUID"])
            db.execute("INSERT INTO memberships VALUES (?,?,?,?)",
                       (firm, m["Project_GUID"], m["UserGUID"], m.get("Member_Profile", 0)))
        for i, p in enumerate(spec.get("params", [])):
            text = p.get("Value_Text", "")
            if "Value_Text_File" in p:
                with open(os.path.join(folder, p["Value_Text_File"]), encoding="utf-8") as f:
                    text = f.read()
            db.execute("INSERT INTO params VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       (p["Project_GUID"], p.get("Param_GUID") or str(uuid.uuid4()).upper(), p["Module_Name"],
                        p["Param_Name"], p.get("Value_Str", ""), escape_brackets(text), p.get("Value_Date", ""),
                        str(p.get("Value_Float", "0")), str(p.get("Value_Integer", "0")),
                        str(p.get("Rec_Deleted", "0")), i))
        for i, a in enumerate(spec.get("assets", [])):
            db.execute("INSERT INTO assets VALUES (?,?,?,?,?,?)",
                       (a["Project_GUID"], a.get("Asset_FileName", ""), a.get("Asset_StorageType", 1),
                        a.get("Asset_Physical_Path", ""), a.get("Asset_Download_Path", ""), i))
        for r in spec.get("reports", []):
            db.execute("INSERT INTO reports VALUES (?,?,?)",
                       (r["Project_GUID"], r.get("HTML"), r.get("Description")))
        for d in spec.get("user_data", []):
            db.execute("INSERT INTO user_data VALUES (?,?,?)", (d["Project_GUID"], d["Data_ID"], d["RESULT_DATA"]))
        for w in spec.get("game_words", []):
            db.execute("INSERT INTO game_words VALUES (?,?,?,?,?)",
                       (w["Project_GUID"], w.get("Command", ""), w.get("Data", ""), w["Word"], w["MeanText"]))
        records = spec.get("records", {})
        for entity, guid_column in ENTITIES.items():
            self._create_entity_table(entity, guid_column, records.get(entity, []))
        self._add_member_records()

    def _create_entity_table(self, entity, guid_column, rows):
        # The key comes first, as the service answers it.
        columns = [guid_column, "Firm_GUID", "Project_GUID"]
        for row in rows:
            for key in row:
                if key not in columns and key != "_pos":
                    columns.append(key)
        if entity != "MetaFiles":
            columns += [c for c in RECORD_COLUMNS if c not in columns]
        types = {}
        for row in rows:
            for key, value in row.items():
                if isinstance(value, bool) or isinstance(value, int):
                    types.setdefault(key, "INTEGER")
                elif isinstance(value, float):
                    types[key] = "REAL"
                else:
                    types[key] = "TEXT"
        decl = ", ".join('"%s" %s' % (c, types.get(c, "TEXT")) for c in columns)
        self.db.execute('CREATE TABLE "t_%s" (%s, _pos INTEGER)' % (entity, decl))
        for row in rows:
            self.insert_record(entity, dict(row))

    def _add_member_records(self):
        """Every member of a project has a member record there (the Members
        table, keyed by the user's GUID), unless the fixture gives one."""
        members = self.db.execute(
            "SELECT m.Firm_GUID, m.Project_GUID, u.UserGUID, u.DisplayName, u.Email FROM memberships m "
            "JOIN users u ON u.UserGUID=m.UserGUID ORDER BY m.rowid").fetchall()
        for firm, project, user, name, mail in members:
            if self.db.execute('SELECT 1 FROM "t_Members" WHERE PMember_GUID=? AND Project_GUID=?',
                               (user, project)).fetchone():
                continue
            self.insert_record("Members", {"PMember_GUID": user, "Firm_GUID": firm, "Project_GUID": project,
                                           "PMember_Code": "", "PMember_Name": name, "PMember_EMail": mail,
                                           "PMember_Phone": "", "PMember_Group_GUID": ""})

    def _firm_of(self, project):
        row = self.db.execute("SELECT Firm_GUID FROM projects WHERE Project_GUID=?", (project,)).fetchone()
        return row[0] if row else ""

    # ------------------------------------------------------------ records

    def entity_columns(self, entity):
        return [r[1] for r in self.db.execute('PRAGMA table_info("t_%s")' % entity)]

    def entity_column_types(self, entity):
        return {r[1]: r[2] for r in self.db.execute('PRAGMA table_info("t_%s")' % entity)}

    def insert_record(self, entity, row):
        """Inserts or, when the GUID column names an existing row of the same
        project, updates a record; new members become new columns."""
        guid_column = ENTITIES[entity]
        columns = self.entity_columns(entity)
        for key in row:
            if key not in columns:
                self.db.execute('ALTER TABLE "t_%s" ADD COLUMN "%s"' % (entity, key.replace('"', "")))
                columns.append(key)
        guid = str(row.get(guid_column) or "")
        existing = None
        if guid:
            existing = self.db.execute(
                'SELECT _pos FROM "t_%s" WHERE "%s"=? AND Project_GUID=?' % (entity, guid_column),
                (guid, row.get("Project_GUID", ""))).fetchone()
        if not guid:
            guid = str(uuid.uuid4()).upper()
            row[guid_column] = guid
        keys = list(row.keys())
        values = [self._sql_value(row[k]) for k in keys]
        if existing:
            sets = ", ".join('"%s"=?' % k for k in keys)
            self.db.execute('UPDATE "t_%s" SET %s WHERE _pos=?' % (entity, sets), values + [existing[0]])
        else:
            pos = self.db.execute('SELECT COALESCE(MAX(_pos), 0) + 1 FROM "t_%s"' % entity).fetchone()[0]
            names = ", ".join('"%s"' % k for k in keys)
            marks = ", ".join("?" for _ in keys)
            self.db.execute('INSERT INTO "t_%s" (%s, _pos) VALUES (%s, ?)' % (entity, names, marks), values + [pos])
        return guid

    @staticmethod
    def _sql_value(value):
        if isinstance(value, (dict, list)):
            return json.dumps(value, ensure_ascii=False)
        if isinstance(value, bool):
            return 1 if value else 0
        return value

    def read_only(self):
        """A connection that can only read, for the texts the client sends
        as SQL (filters and selects)."""
        return sqlite3.connect("file:%s?mode=ro" % self.path, uri=True, check_same_thread=False)

    # ------------------------------------------------------------ sessions

    def new_session(self, user_guid):
        from . import tokens
        session, token = tokens.issue(self.token_ttl)
        claims = tokens.claims_of(token)
        self.db.execute("INSERT INTO sessions VALUES (?,?,?,?)", (session, user_guid, claims["exp"], token))
        return token

    def session_user(self, session_guid):
        row = self.db.execute("SELECT UserGUID, Exp FROM sessions WHERE SessionGUID=?", (session_guid,)).fetchone()
        return row

    def session_expired(self, exp):
        return self.expire_sessions or exp <= int(time.time())

    # ------------------------------------------------------------ mail

    def mail_code(self, address, kind, code):
        """Keeps a mailed code in the outbox, where tests read what the user
        would find in their mailbox."""
        self.outbox.append({"address": address, "kind": kind, "code": code})
        return code

    # ------------------------------------------------------------ faults and log

    def record(self, entry):
        entry["time"] = time.time()
        with self.lock:
            self.log.append(entry)

    def take_fault(self, *names):
        """The first fault rule whose "match" occurs in one of the names; a
        rule with "times" is used up after that many matches."""
        with self.lock:
            for rule in self.faults:
                match = rule.get("match", "")
                if any(match in n for n in names if n):
                    if "times" in rule:
                        rule["times"] -= 1
                        if rule["times"] <= 0:
                            self.faults.remove(rule)
                    return dict(rule)
        return None

    def close(self):
        with self.lock:
            if self.db is not None:
                self.db.close()
                self.db = None
            shutil.rmtree(self.dir, ignore_errors=True)
