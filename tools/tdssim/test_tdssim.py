"""Self-test of the TDS stand-in: freetds-bin's tsql (not the client's own
code) logs in with and without TLS, runs the canned statements and sees the
errors. Run: /usr/bin/python3 -m unittest discover -s tools/tdssim -p 'test_*.py'"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
sys.dont_write_bytecode = True


class Sim:
    def __init__(self, *extra):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "log")
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "tdssim"), "--port", "0",
                                      "--password", "pw", "--log", self.log, *extra],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = int(self.proc.stdout.readline())

    def command(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def events(self, name):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [e for e in map(json.loads, f) if e["event"] == name]

    def close(self):
        self.command("quit")
        self.proc.wait(5)
        self.dir.cleanup()


def tsql(port, sql, password="pw", encryption="request"):
    with tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False) as conf:
        conf.write("[global]\n\ttds version = 7.4\n\tencryption = %s\n" % encryption)
    try:
        env = dict(os.environ, FREETDSCONF=conf.name)
        result = subprocess.run(["tsql", "-H", "127.0.0.1", "-p", str(port), "-U", "sa", "-P", password],
                                input=sql + "\ngo\nexit\n", capture_output=True, text=True, env=env, timeout=30)
        return result.stdout + result.stderr
    finally:
        os.unlink(conf.name)


class Plain(unittest.TestCase):
    def setUp(self):
        self.sim = Sim()

    def tearDown(self):
        self.sim.close()

    def test_typed_row_with_non_ascii_text_and_null(self):
        out = tsql(self.sim.port, "SELECT * FROM typed")
        self.assertIn("Müller – 東京", out)
        self.assertIn("9007199254740993", out)
        self.assertIn("6F9619FF-8B86-D011-B42D-00C04FC964FF", out)
        self.assertIn("NULL", out)
        self.assertEqual(self.sim.events("login7")[0]["accepted"], True)

    def test_unknown_statement_answers_an_error(self):
        self.assertIn("Invalid object name", tsql(self.sim.port, "SELECT * FROM nowhere"))

    def test_wrong_password_is_error_18456(self):
        out = tsql(self.sim.port, "SELECT 1 AS one", password="nope")
        self.assertIn("18456", out)
        self.assertNotIn("nope", json.dumps(self.sim.events("login7")))

    def test_required_encryption_stops_before_the_login(self):
        tsql(self.sim.port, "SELECT 1 AS one", encryption="require")
        self.assertEqual(len(self.sim.events("prelogin")), 1)
        self.assertEqual(self.sim.events("login7"), [])

    def test_silent_and_drop_commands_answer(self):
        self.assertEqual(self.sim.command("silent"), "ok silent")
        self.assertEqual(self.sim.command("answer"), "ok answer")
        self.assertEqual(self.sim.command("drop"), "ok drop")


class Encrypted(unittest.TestCase):
    def test_the_whole_session_goes_through_tls(self):
        sim = Sim("--tls")
        try:
            out = tsql(sim.port, "SELECT 1 AS one", encryption="require")
            self.assertIn("(1 row affected)", out)
            self.assertEqual(len(sim.events("tls")), 1)
            self.assertEqual(sim.events("batch")[0]["sql"].strip(), "SELECT 1 AS one")
        finally:
            sim.close()


if __name__ == "__main__":
    unittest.main()
