// The chat assistant against the cloud stand-in's chat service: the exact
// request body, answers with two choices, the two kinds of errors, a send
// while busy, "/system " texts, the routines run in Main, an engine freed
// during its request.

#include "tests/support/cloudsim.h"
#include "tests/wrappers/services/messaging_fixture.h"
#include "wrappers/services/chat_engine.h"

using namespace kv;
using namespace kv::test;

namespace {

// Sends messages through the chat engine to a simulated service and checks the history, the
// request bodies and what the script's routines and dialogs reported. The fixture points the
// engine at the service and names the script routines it calls; for a new message, ShowMsg calls
// MarkNew, which adds the engine's current text to Marks. A request is answered later, so a test
// waits with Idle before it reads the outcome. Marks therefore gives the order in which messages
// and errors reached the script.
void MarkNew(TsxVirtualMachine&, void* engine) {
    Marks() << static_cast<TkvOpenAIEngine*>(engine)->FNewMessageContent;
}

class Chat_ : public ScriptedServiceTest {
protected:
    void SetUp() override {
        ScriptedServiceTest::SetUp();
        // The variable belongs to the whole process, so TearDown removes it again; otherwise later
        // tests would inherit the address of a service that is gone.
        qputenv("KV_CHAT_BASE_URL", World.Url(QString()).toUtf8());
        // Sets the token the service accepts. A test that sends another one gets the error for a
        // wrong key.
        World.Admin("POST", "/admin/chat", R"({"token":"sk-test"})");
        Engine = new TkvOpenAIEngine(Form);
        Engine->ParentForm = Form;
        Engine->SetToken("sk-test");
        Engine->SetChatId("chat-7");
        // A name without a unit is found in Main, like the two names below that spell the unit
        // out.
        Engine->FOnNewMessageEvent = "ShowMsg";
        Engine->FOnOpenAIExceptionEvent = "Main.ServiceError";
        Engine->FOnExceptionEvent = "Main.OtherError";
        // Must come before RunMain, because the script's ShowMsg calls MarkNew and needs the name
        // when it is compiled. The method keeps the engine's address.
        AppObject()->MainScripter->DefineMethod("MarkNew", 0, tkNone, nullptr, {&MarkNew, Engine});
        RunMain("procedure ShowMsg; begin MarkNew end;\r\n"
                "procedure ServiceError; begin Mark('service error') end;\r\n"
                "procedure OtherError; begin Mark('other error') end;\r\nbegin end.");
    }
    void TearDown() override {
        qunsetenv("KV_CHAT_BASE_URL");
        ScriptedServiceTest::TearDown();
    }
    nlohmann::json ChatCalls() const {
        nlohmann::json out = nlohmann::json::array();
        // The empty default passes over records without an "op", where a direct access would fail.
        for (const auto& c : World.Calls())
            if (c.value("op", "") == "chat") out.push_back(c);
        return out;
    }
    bool Idle() { return SpinUntil([&] { return !Engine->IsTyping(); }, 10000); }

    TCloudSimWorld World;
    TkvOpenAIEngine* Engine = nullptr;
};

TEST_F(Chat_, SendsTheWholeConversationAndAddsEveryChoice) {
    Engine->SendAIMessage("/system Be brief");
    EXPECT_EQ(Marks(), QStringList({"/system Be brief"})) << "the routine runs once";
    // A system text is stored twice: as a system message without the prefix, and as the user
    // message as typed.
    ASSERT_EQ(Engine->History().size(), 2u);
    EXPECT_EQ(Engine->History()[0].Role, "system");
    EXPECT_EQ(Engine->History()[0].Content, "Be brief");
    EXPECT_EQ(Engine->History()[1].Content, "/system Be brief");
    EXPECT_FALSE(Engine->IsTyping()) << "no request for a system text";

    World.Admin("POST", "/admin/chat", R"({"replies":[["First","Second"]]})");
    Engine->SendAIMessage("Hello");
    // Sent while the first request is under way. It is neither stored nor queued, which is why
    // there is one call, no mark and a history of five: two from the system text, "Hello" and two
    // answers.
    Engine->SendAIMessage("Dropped while busy");
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Marks(), QStringList({"/system Be brief", "Hello", "First", "Second"}));
    const auto calls = ChatCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0]["authorised"].get<bool>());
    // Compared as raw text, so the order of the keys and the form of the numbers count too.
    EXPECT_EQ(calls[0]["raw"].get<std::string>(),
              R"({"model":"gpt-3.5-turbo","messages":[{"role":"system","content":"Be brief"},)"
              R"({"role":"user","content":"/system Be brief"},{"role":"user","content":"Hello"}],)"
              R"("max_tokens":1024,"temperature":0.2,"user":"chat-7"})");
    ASSERT_EQ(Engine->History().size(), 5u);
    EXPECT_EQ(Engine->History()[3].Role, "assistant");
    EXPECT_EQ(Engine->History()[4].Content, "Second");
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join('|').toStdString();
}

TEST_F(Chat_, AServiceErrorIsShownButNeverSentAndTheRequestCanBeRepeated) {
    Engine->SetToken("sk-wrong");
    Engine->SendAIMessage("Hello");
    ASSERT_TRUE(Idle());
    // The error routine runs first; then the error text arrives like a new message, through
    // ShowMsg.
    EXPECT_EQ(Marks(), QStringList({"Hello", "service error", "Incorrect API key provided."}));
    EXPECT_TRUE(Engine->HasLastRequest());
    EXPECT_EQ(ChatCalls()[0]["raw"].get<std::string>().find("sk-wrong"), std::string::npos);
    Engine->SetToken("sk-test");
    // Repeats the request without adding a message: the body again holds the single "Hello".
    Engine->RunLastRequest();
    ASSERT_TRUE(Idle());
    const auto calls = ChatCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1]["body"]["messages"].size(), 1u) << "the error text stays out of what is sent";
    EXPECT_EQ(Marks().last(), "ok");
    // A success clears the kept request, whereas the error above left it for a repeat.
    EXPECT_FALSE(Engine->HasLastRequest());
}

TEST_F(Chat_, ADroppedConnectionRunsTheOtherErrorRoutine) {
    World.Faults(R"([{"match":"chat","drop":true,"times":1}])");
    Engine->SendAIMessage("Hello");
    ASSERT_TRUE(Idle());
    // A fatal check, because the lines below read the marks at 1 and 2.
    ASSERT_GE(Marks().size(), 3);
    EXPECT_EQ(Marks()[1], "other error");
    EXPECT_FALSE(Marks()[2].isEmpty()) << "the transport's error text";
    EXPECT_FALSE(Marks()[2].contains("sk-test"));
    EXPECT_TRUE(Engine->HasLastRequest());
}

TEST_F(Chat_, WithoutParentFormTheRoutinesAreReplacedByAMessage) {
    Engine->ParentForm = nullptr;
    Engine->SendAIMessage("/system Short");
    EXPECT_EQ(Dialogs.Texts(), QStringList({"ParentForm property must be defined"}));
    EXPECT_EQ(Engine->History().size(), 2u) << "the message is stored all the same";
    Engine->ParentForm = Form;
    // The unit Other does not exist. The dialog's text starts with the unit's name, followed by
    // the fixed words.
    Engine->FOnNewMessageEvent = "Other.Routine";
    Engine->SendAIMessage("/system Again");
    EXPECT_EQ(Dialogs.Texts().last(), "Other Unit Bulunamadi");
}

TEST_F(Chat_, AnEngineFreedDuringItsRequestDropsTheAnswer) {
    World.Faults(R"([{"match":"chat","delay_ms":400}])");
    Engine->SendAIMessage("Hello");
    // MarkNew still holds this engine's address, so ShowMsg must not run any more.
    TObject::Free(Engine);
    // The answer comes after 400 ms to an engine that is gone; nothing the
    // test can see marks its handing over.
    RunEventsFor(900);
    EXPECT_EQ(Marks(), QStringList({"Hello"}));
}

TEST_F(Chat_, TheHistorySentIsCappedKeepingSystemMessages) {
    Engine->FOnNewMessageEvent.clear();
    Engine->SendAIMessage("/system Rules");
    // "/system " alone adds only the user message.
    for (int i = 0; i < TkvOpenAIEngine::kMaxSentMessages; ++i) Engine->SendAIMessage("/system ");
    // The first send stores two messages and each turn of the loop one, hence the 2 above the
    // limit.
    ASSERT_EQ(int(Engine->History().size()), TkvOpenAIEngine::kMaxSentMessages + 2);
    const auto sent = Engine->SentHistory();
    ASSERT_EQ(int(sent.size()), TkvOpenAIEngine::kMaxSentMessages);
    EXPECT_EQ(sent.front().Content, "Rules") << "the system message stays";
    // Two messages had to go: the user's "/system Rules" and the first "/system " of the loop. The
    // system message counts towards the limit.
    EXPECT_EQ(sent[1].Content, "/system ") << "the oldest user messages went";
}

} // namespace
