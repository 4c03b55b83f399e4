// A script in a scripter prepared as the client prepares it makes each of
// the web, QR code, HTML text and media classes, with the tags its class
// has and without those it has not; the base form's factories of the web
// pages and the QR code refuse a taken name.

#include "tests/wrappers/web/web_fixture.h"

using namespace kv;

namespace {

class WebMediaClasses : public kv::test::ScriptedWebForm {};

TEST_F(WebMediaClasses, AScriptMakesEachClassWithItsTags) {
    struct Case {
        const char* cls;
        const char* tags; // the tag fields the class has, or nullptr
        const char* platformBase;
    };
    const Case cases[] = {
        {"TKvWebBrowser", nullptr, "TWebBrowser"},
        {"TKVProWebBrowser", "kv", "TUxWebBrowser"},
        {"TKvQRCodeGenerator", nullptr, "TUxQRCodeGenerator"},
        {"TKvHTMLText", "Kv", "TUxHTMLText"},
        {"TKvMediaPlayer", "Kv", "TMediaPlayer"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cls);
        const QString cls = QString::fromLatin1(k.cls);
        const TScriptValue made =
            RunMain(QStringLiteral("var O: %1; C: TComponent;\r\nbegin\r\n"
                                   "  O := %1.Create(FrmWeb);\r\n  C := O;\r\n"
                                   "  C.Name := 'Made';\r\n  Result := O.ClassName;\r\nend.")
                        .arg(cls));
        EXPECT_EQ(made.AsString(), cls);
        TComponent* object = Form->FindComponent(QStringLiteral("Made"));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->ClassType()->ClassParent()->ClassName(), QLatin1String(k.platformBase));
        TObject::Free(object);
        const QString tagScript = QStringLiteral("var O: %1;\r\nbegin\r\n  O := %1.Create(FrmWeb);\r\n"
                                                 "  O.%2TagInt := 5;\r\n  O.%2TagStr := 'x';\r\n"
                                                 "  Result := O.%2TagInt + Length(O.%2TagStr);\r\nend.")
                                      .arg(cls, QString::fromLatin1(k.tags ? k.tags : "Kv"));
        if (k.tags) {
            EXPECT_EQ(RunMain(tagScript).AsInteger(), 6);
        } else {
            EXPECT_ANY_THROW(RunMain(tagScript)) << "no tags";
        }
    }
}

TEST_F(WebMediaClasses, AFactoryGivenATakenNameRaisesAndItsControlStaysOwnedAndUnnamed) {
    RunMain(QStringLiteral("begin FrmWeb.AddNewWebBrowser(FrmWeb, 'Dup') end."));
    const int before = Form->ComponentCount();
    for (const char* call :
         {"FrmWeb.AddNewWebBrowser(FrmWeb, 'Dup')", "FrmWeb.AddNewProWebBrowser(FrmWeb, 'Dup')",
          "FrmWeb.AddNewQRCodeGenerator(FrmWeb, 'Dup', 'x')"}) {
        SCOPED_TRACE(call);
        EXPECT_ANY_THROW(RunMain(QStringLiteral("begin %1 end.").arg(QLatin1String(call))));
    }
    ASSERT_EQ(Form->ComponentCount(), before + 3);
    for (int i = before; i < before + 3; ++i) {
        EXPECT_TRUE(Form->Components(i)->Name().isEmpty());
        EXPECT_EQ(ObjectAs<TControl>(Form->Components(i))->Parent(), Form) << "placed before it was named";
    }
}

} // namespace
