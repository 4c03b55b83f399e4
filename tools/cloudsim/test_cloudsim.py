"""Self-test of the stand-in: a small client written here (not the C++ one)
drives every service once over HTTP. Run: /usr/bin/python3 -m unittest
discover -s tools/cloudsim -p 'test_*.py'"""

import json
import os
import subprocess
import sys
import unittest
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.realpath(__file__))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, HERE)

from kvsim import encoding, statements  # noqa: E402

DEMO_MAIL, DEMO_PASSWORD = "demo@kavrena.test", "demo1234"
FIRM = "F1A2B3C4-0000-4000-8000-000000000001"
HELLO = "D1A2B3C4-0000-4000-8000-000000000011"
DEMO_USER = "5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01"
SHOP_FIRM, SHOP_PROJECT = "F5000000-0000-4000-8000-000000000001", "C5000000-0000-4000-8000-000000000011"
SHOP_USER, BOSS_USER = "5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F3B01", "5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F3B02"


class StandIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "cloudsim"), "--port", "0"],
                                    stdout=subprocess.PIPE)
        cls.port = int(cls.proc.stdout.readline())

    @classmethod
    def tearDownClass(cls):
        cls.admin("POST", "/admin/shutdown", {})
        cls.proc.wait(10)
        cls.proc.stdout.close()

    def setUp(self):
        self.base = self.admin("POST", "/admin/worlds", {"fixture": "demo"})["base"]

    def tearDown(self):
        self.admin("DELETE", "/admin/worlds/" + self.base.rsplit("/", 1)[1])

    # ------------------------------------------------------------ a tiny client

    @classmethod
    def request(cls, method, path, body=None, headers=None):
        data = None if body is None else (body if isinstance(body, bytes) else body.encode("utf-8"))
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (cls.port, path), data=data, method=method,
                                     headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=10) as r:
                return r.status, r.read(), r.headers
        except urllib.error.HTTPError as e:
            return e.code, e.read(), e.headers

    @classmethod
    def admin(cls, method, path, value=None):
        status, body, _ = cls.request(method, path, None if value is None else json.dumps(value))
        return json.loads(body)

    def contract(self, path, params, headers=None):
        body = "{" + ",".join('"%s":%s' % (k, encoding.contract_json_string(v)) for k, v in params.items()) + "}"
        status, raw, _ = self.request("POST", self.base + path, body, headers)
        return status, json.loads(raw) if raw.startswith(b"{") else raw

    def account(self, op, **params):
        scrambled = params if op == "cLoginMobile" else {k: encoding.scramble(v) for k, v in params.items()}
        status, reply = self.contract("/kavrenaservice/auth/ILoginService/" + op, scrambled)
        self.assertEqual(status, 200, reply)
        return reply["value"]

    def login(self, mail=DEMO_MAIL, password=DEMO_PASSWORD):
        token = self.account("cLogin", User=mail, Password=encoding.sha256_hex(password),
                             ABrowser="App:KavrenaStudio;Linux PC|Debian|host;WNRE:[127.0.0.1] XX1 SS",
                             ALong="", ALat="")
        self.assertGreaterEqual(len(token), 6)
        payload = json.loads(encoding.base64.urlsafe_b64decode(token.split(".")[1] + "=="))
        return token, payload

    def query(self, token, payload, statement):
        key = encoding.session_key(payload["User"], payload["exp"])
        pm = encoding.encrypt_text(statement, key) + " | " + key + ";token:" + token
        return self.contract("/kavrenaservice/api/IApiService/btQuery", {"pmQuery": pm},
                             {"Authorization": "Bearer " + token})

    def std(self, payload, project=HELLO):
        return ",".join(["''", statements.quote(payload["User"]), statements.quote(FIRM), statements.quote(project)])

    # ------------------------------------------------------------ tests

    def test_echo_answers_the_request_and_replies_on_demand(self):
        status, raw, _ = self.request("PUT", self.base + "/echo/a%20b?q=%C3%BC&q=2", b"\xc5\x9f",
                                      {"Content-Type": "text/plain", "X-Key": "k"})
        echo = json.loads(raw)
        self.assertEqual((status, echo["method"], echo["path"]), (200, "PUT", "/echo/a b"))
        self.assertEqual((echo["query"], echo["raw_query"]), ({"q": ["ü", "2"]}, "q=%C3%BC&q=2"))
        self.assertEqual((echo["headers"]["X-Key"], echo["body"], echo["content_type"]), ("k", "ş", "text/plain"))
        status, raw, headers = self.request("POST", self.base + "/echo/raw", b"\x00\xff", {"Content-Type": "x/y"})
        self.assertEqual((raw, headers["Content-Type"]), (b"\x00\xff", "x/y"))
        self.assertEqual(self.request("GET", self.base + "/echo/text")[1], b"plain text, not JSON")
        self.assertEqual(self.request("GET", self.base + "/echo/empty")[1], b"")
        self.assertEqual(self.request("DELETE", self.base + "/echo/status/503")[0], 503)

    def test_scrambled_arguments_survive_lone_surrogates(self):
        # "|" scrambles into the surrogate range; the JSON body carries it as \\uXXXX.
        self.assertTrue(0xD800 <= encoding.utf16_units(encoding.scramble("|"))[0] <= 0xDFFF)
        self.assertEqual(encoding.unscramble(encoding.scramble("a|ş\U0001F600")), "a|ş\U0001F600")

    def test_login_refusals_and_token(self):
        self.assertEqual(self.account("cLogin", User=DEMO_MAIL, Password=encoding.sha256_hex("wrong"),
                                      ABrowser="", ALong="", ALat=""), "-1")
        self.admin("POST", self.base + "/admin/settings", {"login_reply": "-22"})
        self.assertEqual(self.account("cLogin", User=DEMO_MAIL, Password=encoding.sha256_hex(DEMO_PASSWORD),
                                      ABrowser="", ALong="", ALat=""), "-22")
        self.admin("POST", self.base + "/admin/settings", {"login_reply": None})
        token, payload = self.login()
        self.assertEqual(sorted(payload), ["User", "exp", "iat"])
        log = self.admin("GET", self.base + "/admin/log")["calls"]
        self.assertEqual(log[-1]["args"]["User"], DEMO_MAIL)
        self.assertEqual(log[-1]["reply"], "<token>")

    def test_registration_and_activation(self):
        digest = encoding.sha256_hex("secret12")
        reply = self.account("cDoRegister", DisplayName="New Member", Email="new@kavrena.test", Password=digest,
                             ABirthDate="", AGender="0", AInviter_GUID="App:Kavrena")
        self.assertEqual(reply, "2")
        users = self.admin("GET", self.base + "/admin/users")["users"]
        code = [u for u in users if u["Email"] == "new@kavrena.test"][0]["ActivationCode"]
        self.assertEqual(self.account("cValMemActCode", AEmail="new@kavrena.test", AActivationCode="x"), "0")
        self.assertEqual(self.account("cValMemActCode", AEmail="new@kavrena.test", AActivationCode=code), "1")
        self.assertEqual(self.account("cValMemActCode", AEmail="new@kavrena.test", AActivationCode=code), "-1")
        self.assertEqual(self.account("cDoRegister", DisplayName="New Member", Email="new@kavrena.test",
                                      Password=digest, ABirthDate="", AGender="0", AInviter_GUID="App:Kavrena"), "1")

    def test_password_reset(self):
        self.assertEqual(self.account("cRecoverPassword", AEmail=DEMO_MAIL), "2")
        users = self.admin("GET", self.base + "/admin/users")["users"]
        code = users[0]["ResetCode"]
        new, other = encoding.sha256_hex("newpass1"), encoding.sha256_hex("newpass2")
        self.assertEqual(self.account("cChangePassword", AEmail=DEMO_MAIL, AConfirmCode=code, ANewPassword=new,
                                      AReNewPassword=other), "-2")
        self.assertEqual(self.account("cChangePassword", AEmail=DEMO_MAIL, AConfirmCode=code,
                                      ANewPassword=encoding.sha256_hex(""), AReNewPassword=new), "-8")
        self.assertEqual(self.account("cChangePassword", AEmail=DEMO_MAIL, AConfirmCode=code, ANewPassword=new,
                                      AReNewPassword=new), "1")

    def test_query_lists_and_saves(self):
        token, payload = self.login()
        session = statements.quote(payload["User"])
        status, firms = self.query(token, payload, "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberFirms] ''," + session)
        self.assertEqual(status, 200)
        self.assertEqual(firms[:2], b'[{')
        self.assertEqual(json.loads(firms)[0]["Firm_Name"], "Kavrena Demo Firm")
        status, items = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectItems] "
                                   + self.std(payload) + ",'','Item_Price > 1 ORDER BY Item_Code'")
        self.assertEqual([r["Item_Name"] for r in json.loads(items)], ["Notebook"])
        status, saved = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePItem] "
                                   + self.std(payload) + ",N'{\"Item_Name\":\"O''Neil\",\"Item_Price\":3}'")
        row = json.loads(saved)[0]
        self.assertEqual(row["Result_ID"], 1)
        status, found = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectItems] "
                                   + self.std(payload) + "," + statements.quote(row["Result_GUID"]) + ",''")
        self.assertEqual(json.loads(found)[0]["Item_Name"], "O'Neil")
        status, params = self.query(token, payload, "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfFirmProjectParams] ''," +
                                    session + "," + statements.quote(FIRM) + "," + statements.quote(HELLO) + ",'',''")
        self.assertFalse(params.endswith(b"\n"))
        self.assertIn("MAIN", [p["Param_Name"] for p in json.loads(params)])

    def test_answer_sets_are_stored_whole_or_not_at_all(self):
        self.admin("POST", self.base + "/admin/load", {"fixture": "surveys"})
        token, payload = self.login()
        proc = "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer] " + self.std(payload) + ","

        def send(rows):
            status, reply = self.query(token, payload, proc + "N" + statements.quote(json.dumps(rows)))
            self.assertEqual(status, 200, reply)
            return json.loads(reply)[0]

        def answers():
            return self.admin("GET", self.base + "/admin/table/t_PollquizAnswers")["rows"]

        new = {"Rec_Deleted": "0", "Answer_GUID": "", "Answer_Question_GUID": "Q1", "Answer_Choice_GUID": "C1A",
               "Answer_Thread_GUID": "T-SURVEY", "Answer_Value_Float": 12.5}
        gone = {"Rec_Deleted": "1", "Answer_GUID": "A-C", "Answer_Question_GUID": "Q1",
                "Answer_Thread_GUID": "T-SURVEY", "Answer_Value_Date": "2023-01-01"}
        before = len(answers())
        # A row naming an answer that does not exist fails the whole array.
        self.assertEqual(send([new, dict(gone, Answer_GUID="NOPE")])["Result_ID"], 0)
        self.assertEqual(len(answers()), before)
        self.assertEqual(send([new, gone])["Result_ID"], 1)
        rows = answers()
        self.assertEqual(len(rows), before + 1)
        inserted = rows[-1]
        self.assertEqual((inserted["Thread_GUID"], inserted["Pollquiz_GUID"], inserted["Answer_Value_Float"]),
                         ("T-SURVEY", "PQ-SURVEY", 12.5))
        deleted = [r for r in rows if r["Answer_GUID"] == "A-C"][0]
        self.assertEqual((deleted["Rec_Deleted"], deleted["Answer_Value_Date"]), (1, "2023-01-01"))
        # The survey filters of the client run on the service's dialect.
        status, listed = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreadsView] "
                                    + self.std(payload) + ",''," + statements.quote(
                                        "Pollquiz_GUID='PQ-EXAM' AND Member_GUID='%s' AND Thread_Value_Integer=1 "
                                        "AND ISNULL(Rec_Deleted,0)=0" % DEMO_USER))
        self.assertEqual([r["Thread_GUID"] for r in json.loads(listed)], ["T-EXAM-DONE"])

    def test_threads_are_saved_as_an_array_and_answer_their_links(self):
        self.admin("POST", self.base + "/admin/load", {"fixture": "business"})
        token, payload = self.login("shop@kavrena.test", "shop1234")
        std = ",".join(["''", statements.quote(payload["User"]), statements.quote(SHOP_FIRM),
                        statements.quote(SHOP_PROJECT)])

        def threads(filter_text):
            status, reply = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreads] "
                                       + std + ",''," + statements.quote(filter_text))
            self.assertEqual(status, 200, reply)
            return json.loads(reply)

        def save(rows):
            status, reply = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePThread] "
                                       + std + ",N" + statements.quote(json.dumps(rows)))
            self.assertEqual(status, 200, reply)
            return json.loads(reply)[0]

        # A link is answered as <Kind>_GUID and with the linked record's name; a deleted thread is not listed.
        listed = threads("Customer_GUID = 'C1' AND ISNULL(Thread_Discount, 5) = 0")
        self.assertEqual([r["Thread_GUID"] for r in listed], ["H1", "HB1", "HB2"])
        self.assertEqual((listed[1]["Product_GUID"], listed[1]["Thread_Customer_Name"],
                          listed[0]["Thread_Product_Name"], listed[1]["Thread_Task_Name"]), ("p2", "Acme", "Bolt", None))
        # An array saves in one go: the answered columns are not stored, a new row gets its GUID.
        changed = dict(listed[0], Thread_Amount=0)
        new = {"Thread_GUID": "", "Thread_Customer_GUID": "C2", "Thread_Product_GUID": "P3", "Thread_Amount": 4.5}
        self.assertEqual(save([changed, new])["Result_ID"], 1)
        table = self.admin("GET", self.base + "/admin/table/t_Threads")["rows"]
        self.assertNotIn("Customer_GUID", table[0])
        self.assertEqual([(r["Thread_Customer_GUID"], r["Thread_Amount"]) for r in table if r["Thread_GUID"] == "H1"],
                         [("C1", 0)])
        self.assertEqual([r["Thread_Amount"] for r in threads("Customer_GUID = 'C2'")], [4.5])
        # A row that cannot be stored keeps the whole array out; a single object is one row.
        self.assertEqual(save([dict(new, Thread_Amount=1), {"Thread_GUID": "X", "bad\"": 1}])["Result_ID"], 0)
        self.assertEqual(save([])["Result_ID"], 0)
        self.assertEqual(len(threads("Customer_GUID = 'C2'")), 1)
        self.assertEqual(save({"Thread_GUID": "H1", "Rec_Deleted": 1})["Result_ID"], 1)
        # The thread form's threads of Bolt (H2, H3) are listed beside them.
        self.assertEqual([r["Thread_GUID"] for r in threads("") if r["Thread_GUID"] not in ("H2", "H3")],
                         ["HB1", "HB2", threads("Customer_GUID = 'C2'")[0]["Thread_GUID"]])

    def test_sql_texts_cannot_leave_the_project(self):
        token, payload = self.login()
        for text in ["SELECT * FROM users", "SELECT * FROM t_Items", "DELETE FROM Items",
                     "SELECT 1; DROP TABLE t_Items", "ATTACH DATABASE 'x' AS y"]:
            status, reply = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect] "
                                       + self.std(payload) + "," + statements.quote(text))
            self.assertEqual(json.loads(reply)[0]["Result_ID"], 0, text)
        status, reply = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect] "
                                   + self.std(payload) + ",'SELECT Item_Code FROM Items ORDER BY Item_Code'")
        self.assertEqual(json.loads(reply), [{"Item_Code": "IT-001"}, {"Item_Code": "IT-002"}])

    def test_query_refusals(self):
        token, payload = self.login()
        key = encoding.session_key(payload["User"], payload["exp"])
        status, _ = self.contract("/kavrenaservice/api/IApiService/btQuery",
                                  {"pmQuery": encoding.encrypt_text("EXEC x ''", key) + " | " + key + ";token:" + token})
        self.assertEqual(status, 401)
        bad_key = "x" * 32
        status, _ = self.contract("/kavrenaservice/api/IApiService/btQuery",
                                  {"pmQuery": encoding.encrypt_text("EXEC x ''", bad_key) + " | " + bad_key +
                                   ";token:" + token}, {"Authorization": "Bearer " + token})
        self.assertEqual(status, 403)
        self.admin("POST", self.base + "/admin/settings", {"expire_sessions": True})
        status, reply = self.query(token, payload, "EXEC ZBNDB..[PrgProc_MemberSessionControl] ''," +
                                   statements.quote(payload["User"]))
        self.assertEqual(json.loads(reply), [{"RESULT_ID": 0}])
        status, _ = self.query(token, payload, "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberFirms] ''," +
                               statements.quote(payload["User"]))
        self.assertEqual(status, 401)

    def test_statements_the_service_refuses(self):
        token, payload = self.login()
        session = statements.quote(payload["User"])
        std = self.std(payload)
        refused = [
            ("EXEC OTHERDB..[PrgProc_SG_Cloud_ListOfMemberFirms] ''," + session, "unknown database"),
            ("EXEC PrgProc_SG_Cloud_ListOfMemberFirms ''," + session, "under ZBNCLOUD"),
            ("EXEC ZBNCLOUD..[PrgProc_MemberSessionControl] ''," + session, "under ZBNDB"),
            ("EXEC ZBNCLOUD..[PrgProc_SG_GetMemberProfile] " + session + ",''", "without a database"),
            ("EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePItem] " + std + ",'{\"Item_Name\":\"x\"}'",
             "not N'...'"),
            ("EXEC zbncloud..[PrgProc_SG_Cloud_DoMemberSendMailNoReplay] " + std + ",'u','Hi \U0001F600','b'",
             "outside the code page"),
        ]
        for statement, reason in refused:
            status, reply = self.query(token, payload, statement)
            self.assertEqual(status, 400, statement)
            self.assertIn(reason, reply["error"]["message"], statement)
        # The heads the client sends, a database in either case, Turkish text in plain literals, JSON as N'...'.
        accepted = [
            "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfMemberFirms] ''," + session,
            "EXEC ZBNDB..[PrgProc_MemberSessionControl] ''," + session,
            "EXEC PrgProc_SG_GetMemberProfile " + session + ",''",
            "EXEC zbncloud..[PrgProc_SG_Cloud_DoMemberSendMailNoReplay] " + std + ",'u','Şükrü ığ','b'",
            "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePItem] " + std + ",N'{\"Item_Name\":\"\U0001F600\"}'",
        ]
        for statement in accepted:
            status, reply = self.query(token, payload, statement)
            self.assertEqual(status, 200, statement)

    def test_static_assets_and_faults(self):
        status, body, headers = self.request("HEAD", self.base + "/static/hello-logo.png")
        self.assertEqual((status, headers["Content-Type"], body), (200, "image/png", b""))
        self.admin("POST", self.base + "/admin/faults", {"rules": [{"match": "hello-logo", "status": 500, "times": 2}]})
        self.assertEqual(self.request("GET", self.base + "/static/hello-logo.png")[0], 500)
        self.assertEqual(self.request("GET", self.base + "/static/hello-logo.png")[0], 500)
        status, body, _ = self.request("GET", self.base + "/static/hello-logo.png")
        self.assertEqual((status, body[:4]), (200, b"\x89PNG"))
        self.assertEqual(self.request("GET", self.base + "/static/../fixture.json")[0], 404)
        status, body, _ = self.request("GET", self.base + "/ipinfo/json")
        self.assertEqual(json.loads(body)["ip"], "127.0.0.1")

    def test_hostile_modes_spoil_their_call_only(self):
        token, payload = self.login()
        check = "EXEC ZBNDB..[PrgProc_MemberSessionControl] ''," + statements.quote(payload["User"])
        self.assertEqual(self.query(token, payload, check), (200, b'[{"RESULT_ID":1}]'))
        self.assertEqual(self.admin("POST", self.base + "/admin/faults", {"mode": "nowhere"})["error"]["code"],
                         "NoMode")
        self.admin("POST", self.base + "/admin/faults", {"mode": "session-401"})
        self.assertEqual(self.query(token, payload, check)[0], 401)
        self.login()  # the sign-in is untouched
        self.admin("POST", self.base + "/admin/faults", {"mode": "session-html"})
        status, body = self.query(token, payload, check)
        self.assertTrue(body.startswith(b"<!DOCTYPE html>"), body)
        self.admin("POST", self.base + "/admin/faults", {"mode": "session-refused"})
        self.assertEqual(self.query(token, payload, check)[1], b'[{"Result_ID":0,"Result_Message":"fault on demand"}]')
        self.assertEqual(self.account("cLogin", User=DEMO_MAIL, Password=encoding.sha256_hex(DEMO_PASSWORD),
                                      ABrowser="", ALong="", ALat=""), "-1")
        # A cut reply announces more than it sends.
        self.admin("POST", self.base + "/admin/faults", {"mode": "login-cut"})
        with self.assertRaises(Exception):
            self.account("cLogin", User=DEMO_MAIL, Password=encoding.sha256_hex(DEMO_PASSWORD),
                         ABrowser="", ALong="", ALat="")
        status, body, _ = self.request("GET", self.base + "/privacy-policy")
        self.assertEqual(status, 200)
        self.assertIn(b"Kavrena Privacy Policy", body)

    # ------------------------------------------------------------ the accounts world

    def register(self, mail, name="New Member", inviter="App:Kavrena", password="secret12"):
        return self.account("cDoRegister", DisplayName=name, Email=mail, Password=encoding.sha256_hex(password),
                            ABirthDate="", AGender="0", AInviter_GUID=inviter)

    def test_registration_replies_and_the_outbox(self):
        self.admin("POST", self.base + "/admin/load", {"fixture": "accounts"})
        cases = [
            ("x" * 51, "a@kavrena.test", "App:Kavrena", "-2"),
            ("x" * 50, "b@kavrena.test", "App:Kavrena", "2"),
            ("Ref", "c@kavrena.test", "App:Kavrena;RefCode:NORTH", "-6"),
            ("Ref", "d@kavrena.test", "App:Kavrena;RefCode:FRIEND2026", "2"),
            ("Inactive", "inactive@kavrena.test", "App:Kavrena", "-7"),
            ("Used", "member@kavrena.test", "App:Kavrena", "1"),
            ("Back", "gone@kavrena.test", "App:Kavrena", "2"),
        ]
        for name, mail, inviter, reply in cases:
            self.assertEqual(self.register(mail, name, inviter), reply, mail)
        # A code mailed again voids the one before.
        self.assertEqual(self.account("cValMemResendActCode", AEmail="b@kavrena.test"), "2")
        mails = self.admin("GET", self.base + "/admin/mails")["mails"]
        codes = [m["code"] for m in mails if m["address"] == "b@kavrena.test" and m["kind"] == "activation"]
        self.assertEqual(len(codes), 2)
        if codes[0] != codes[1]:
            self.assertEqual(self.account("cValMemActCode", AEmail="b@kavrena.test", AActivationCode=codes[0]), "0")
        self.assertEqual(self.account("cValMemActCode", AEmail="b@kavrena.test", AActivationCode=codes[1]), "1")
        # The address of a deleted account belongs to the new one.
        gone = [m for m in mails if m["address"] == "gone@kavrena.test"][0]["code"]
        self.assertEqual(self.account("cValMemActCode", AEmail="gone@kavrena.test", AActivationCode=gone), "1")
        self.login("gone@kavrena.test", "secret12")

    def join(self, token, payload, code, identity="Linux PC|Debian 12|host"):
        status, reply = self.query(token, payload, "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_DoMemberActivationRequest] ''," +
                                   statements.quote(payload["User"]) + "," + statements.quote(code) + "," +
                                   statements.quote(identity))
        self.assertEqual(status, 200)
        return json.loads(reply)[0]["Result_ID"]

    def test_joining_a_project_and_deleting_the_account(self):
        self.admin("POST", self.base + "/admin/load", {"fixture": "accounts"})
        token, payload = self.login("member@kavrena.test", "member123")
        refused = ["north-nfld1", "NORTH-NFLD", "NORTHNFLD1", "WEST1-NFLD1", "NORTH-SHOME"]
        for code in refused:
            self.assertEqual(self.join(token, payload, code), 0, code)
        self.assertEqual(self.join(token, payload, "NORTH-NFLD1", "Linux PC|Debian 12"), 0)
        self.assertEqual(self.join(token, payload, "NORTH-NFLD1"), 1)
        self.assertEqual(self.join(token, payload, "NORTH-NFLD1"), 1)
        rows = self.admin("GET", self.base + "/admin/table/memberships")["rows"]
        self.assertEqual(len([r for r in rows if r["UserGUID"] == "AC000000-0000-4000-8000-000000000001"]), 2)

        keeper, keeper_payload = self.login("keeper@kavrena.test", "keeper123")
        status, reply = self.query(keeper, keeper_payload, "EXEC PrgProc_SG_DelMember ''," +
                                   statements.quote(keeper_payload["User"]))
        self.assertEqual((status, json.loads(reply)[0]["Result_ID"]), (200, 0))

        status, reply = self.query(token, payload, "EXEC PrgProc_SG_DelMember ''," + statements.quote(payload["User"]))
        self.assertEqual((status, json.loads(reply)[0]["Result_ID"]), (200, 1))
        status, _ = self.query(token, payload, "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberFirms] ''," +
                               statements.quote(payload["User"]))
        self.assertEqual(status, 401)
        self.assertEqual(self.account("cLogin", User="member@kavrena.test", Password=encoding.sha256_hex("member123"),
                                      ABrowser="", ALong="", ALat=""), "-1")
        status, body, _ = self.request("GET", self.base + "/static/terms.html")
        self.assertEqual(status, 200)
        self.assertIn(b"<title>Kavrena Terms of Use</title>", body)

    def test_notifications(self):
        token, payload = self.login()
        status, reply = self.contract("/kavrena/INotificationService/SendNotificationBySessionGuid",
                                      {"UserGuid": "u", "SessionGuid": payload["User"], "FirmGuid": FIRM,
                                       "ProjectGuid": HELLO, "NotificationTitle": "Hi", "NotificationBody": "Body"})
        self.assertEqual((status, reply["value"]["Status"]), (200, True))
        self.assertTrue(reply["value"]["Message"])

    def test_uploads_check_session_membership_and_file_and_never_log_the_token(self):
        token, payload = self.login()
        boundary = "kvsimboundary"

        def upload(target, part="upload", data=b"\xff\xd8\xff\xe0 jpeg", session=payload["User"]):
            body = ("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"a1b2c3d.jpg\"\r\n"
                    "Content-Type: image/jpeg\r\n\r\n" % (boundary, part)).encode() + data + \
                ("\r\n--%s--\r\n" % boundary).encode()
            path = "%s/upload/%s;%s;P;;;%s" % (self.base, session, token, target)
            return self.request("POST", path, body, {"Content-Type": "multipart/form-data; boundary=" + boundary})

        status, body, _ = upload("KAVRENA.TH:1.%s,2.%s,3.BOS" % (FIRM, HELLO))
        self.assertEqual(status, 201, body)
        stored, mark = body.decode().split(";", 1)
        self.assertEqual(mark, "1")
        status, picture, _ = self.request("GET", self.base + "/media/" + stored)
        self.assertEqual((status, picture), (200, b"\xff\xd8\xff\xe0 jpeg"))
        refusals = [
            (upload("KAVRENA.TH:1.%s,2.%s,3.BOS" % (FIRM, "D0000000-0000-4000-8000-000000000099")), 403),
            (upload("KAVRENA.TH:1.%s,3.BOS" % FIRM), 400),
            (upload("KAVRENA.TH:1.%s,2.%s,3.BOS" % (FIRM, HELLO), part="file"), 400),
            (upload("KAVRENA.TH:1.%s,2.%s,3.BOS" % (FIRM, HELLO), data=b"GIF89a"), 400),
            (upload("KAVRENA.TH:1.%s,2.%s,3.BOS" % (FIRM, HELLO), session="other"), 401),
        ]
        self.assertEqual([status for (status, _, _), _ in refusals], [wanted for _, wanted in refusals])
        log = self.admin("GET", self.base + "/admin/log")["calls"]
        self.assertEqual([c["target"] for c in log if c["op"] == "upload"], ["KAVRENA.TH:1.%s,2.%s,3.BOS" % (FIRM, HELLO)])
        self.assertEqual(len([c for c in log if c["op"] == "error" and c["path"].startswith("/upload/")]), 5)
        self.assertNotIn(token, json.dumps(log))

    def test_map_tiles_and_pin_icon(self):
        status, body, headers = self.request("GET", self.base + "/tiles/15/16384/16383.png",
                                             headers={"User-Agent": "probe/1"})
        self.assertEqual((status, headers["Content-Type"], body[:8]), (200, "image/png", b"\x89PNG\r\n\x1a\n"))
        self.assertEqual(self.request("GET", self.base + "/tiles/1/2/0.png")[0], 404)
        status, body, _ = self.request("GET", self.base + "/api/v1/pin?text=P&size=24&hoffset=1")
        self.assertEqual((status, body[16:24]), (200, (24).to_bytes(4, "big") * 2))
        calls = [c for c in self.admin("GET", self.base + "/admin/log")["calls"] if c["op"] in ("tile", "pin")]
        self.assertEqual([(c["op"], c.get("z"), c.get("query")) for c in calls],
                         [("tile", 15, None), ("tile", 1, None), ("pin", None, "text=P&size=24&hoffset=1")])
        self.assertEqual(calls[0]["user_agent"], "probe/1")
        self.admin("POST", self.base + "/admin/faults", {"rules": [{"match": "tile", "status": 503, "times": 1}]})
        self.assertEqual(self.request("GET", self.base + "/tiles/0/0/0.png")[0], 503)
        self.assertEqual(self.request("GET", self.base + "/tiles/0/0/0.png")[0], 200)

    def test_business_records_know_who_wrote_them(self):
        self.admin("POST", self.base + "/admin/load", {"fixture": "business"})
        token, payload = self.login("shop@kavrena.test", "shop1234")
        std = ",".join(["''", statements.quote(payload["User"]), statements.quote("F5000000-0000-4000-8000-000000000001"),
                        statements.quote("C5000000-0000-4000-8000-000000000011")])

        def call(proc, *args):
            status, reply = self.query(token, payload, "EXEC zbncloud..[%s] %s,%s" % (proc, std, ",".join(args)))
            self.assertEqual(status, 200, reply)
            return json.loads(reply)

        flags = ("Rec_IsTopUserModified", "Rec_IsRecordModifier", "Rec_IsRecordOwner")
        items = call("PrgProc_SG_Cloud_ListOfFirmProjectItems", "''", "''")
        self.assertEqual([(r["Item_GUID"],) + tuple(r[f] for f in flags) for r in items],
                         [("I1", 1, 0, 0), ("I2", 1, 1, 0), ("I3", 1, 1, 1)])
        self.assertEqual(list(items[0])[:3], ["Item_GUID", "Firm_GUID", "Project_GUID"])
        # The flags are answers only; the saver becomes the last writer.
        call("PrgProc_SG_Cloud_InsertUpdatePItem", "N'[{\"Item_GUID\":\"I1\",\"Rec_IsRecordOwner\":1}]'")
        rows = self.admin("GET", self.base + "/admin/table/t_Items")["rows"]
        self.assertEqual((rows[0]["Rec_UpUserID"], rows[0]["Rec_UserID"]), (SHOP_USER, BOSS_USER))
        self.assertNotIn("Rec_IsRecordOwner", rows[0])
        # A record saved as deleted is gone from the lists, not from the table.
        call("PrgProc_SG_Cloud_InsertUpdatePItem", "N'[{\"Item_GUID\":\"I3\",\"Rec_Deleted\":\"1\"}]'")
        self.assertEqual([r["Item_GUID"] for r in call("PrgProc_SG_Cloud_ListOfFirmProjectItems", "''", "''")],
                         ["I1", "I2"])
        self.assertEqual(len(self.admin("GET", self.base + "/admin/table/t_Items")["rows"]), 3)
        # Every member has a member record, and a new record has the service's columns.
        members = call("PrgProc_SG_Cloud_ListOfFirmProjectMembers", "''", "''")
        self.assertEqual([(m["PMember_Name"], m["PMember_EMail"]) for m in members],
                         [("Shop Member", "shop@kavrena.test"), ("Shop Manager", "boss@kavrena.test")])
        structure = call("PrgProc_SG_Cloud_ListOfFirmProjectCustomers", "'U02162678K'", "''")
        for column in ("Rec_Reference_GUID", "Rec_Date", "Rec_UpDate", "Rec_Location", "Rec_UpLocation"):
            self.assertIn(column, structure[0])

    def test_upload_names_of_a_saved_images_list_become_the_records_pictures(self):
        self.admin("POST", self.base + "/admin/load", {"fixture": "business"})
        token, payload = self.login("shop@kavrena.test", "shop1234")
        shop_firm, shop = "F5000000-0000-4000-8000-000000000001", "C5000000-0000-4000-8000-000000000011"
        with open(os.path.join(HERE, "fixtures", "business", "static", "media", "thread-red.jpg"), "rb") as f:
            jpeg = f.read()
        body = (b"--b\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"p.jpg\"\r\n"
                b"Content-Type: image/jpeg\r\n\r\n" + jpeg + b"\r\n--b--\r\n")
        status, reply, _ = self.request("POST", self.base + "/upload/%s;%s;P;;;KAVRENA.TH:1.%s,2.%s,3.BOS"
                                        % (payload["User"], token, shop_firm, shop), body,
                                        {"Content-Type": "multipart/form-data; boundary=b"})
        self.assertEqual(status, 201)
        uploaded = reply.decode().split(";")[0]
        std = ",".join(["''", statements.quote(payload["User"]), statements.quote(shop_firm), statements.quote(shop)])

        def pictures(thread):
            status, rows = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectMetaFiles] "
                                      + std + "," + statements.quote(thread) + ",'1=1 ORDER BY Upload_Date DESC',"
                                      "'THREADS'")
            return json.loads(rows)

        self.assertEqual([r["MetaFile_ID"] for r in pictures("H2")], ["7", "8"])
        # Stored IDs, an unknown name and "000" add nothing; the upload name one row.
        record = {"Thread_GUID": "H2", "Thread_Images_List": "7,8,nothing.jpg,000," + uploaded}
        status, saved = self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePThread] " + std
                                   + ",N" + statements.quote(json.dumps([record])))
        self.assertEqual(json.loads(saved)[0]["Result_ID"], 1)
        rows = pictures("H2")
        self.assertEqual([r["MetaFile_ID"] for r in rows], ["9", "7", "8"])
        self.assertEqual(rows[0]["MetaFile_LINK"], "http://127.0.0.1:%d%s/media/%s" % (self.port, self.base, uploaded))
        status, served, _ = self.request("GET", self.base + "/media/" + uploaded)
        self.assertEqual((status, served), (200, jpeg))
        # Saved again, the list names the picture by its ID.
        self.query(token, payload, "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePThread] " + std
                   + ",N" + statements.quote(json.dumps([dict(record, Thread_Images_List="9,7,8")])))
        self.assertEqual(len(pictures("H2")), 3)


if __name__ == "__main__":
    unittest.main()
