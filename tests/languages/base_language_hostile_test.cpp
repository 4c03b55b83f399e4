// Units written to break the front end: sizes and nestings far beyond what
// people write, numbers no literal can hold, loops that would never end.
// Each compiles in time linear in its size or ends with an error that says
// what was wrong and where.

#include "base_language_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::Listing;
using kv::test::TBaseScripter;

namespace {

QString At(const char* message, int row, int col) {
    return QString::fromUtf8(message) + QStringLiteral(".\r\nSource position: %1,%2").arg(row).arg(col);
}

// How a compile ends: "ok" and the instruction list, or the error.
QString CompileOutcome(const QString& source) {
    TBaseScripter s;
    s.CurrentScript()->SetSourceText(source);
    try {
        s.Compile();
    } catch (const EsxScripterRuntime& e) {
        return QStringLiteral("runtime error at %1,%2: %3")
            .arg(e.Row())
            .arg(e.Col())
            .arg(e.OriginalMessage());
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("ok\n") + Listing(s.CurrentScript());
}

QString Repeated(const QString& text, int count) {
    QString out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

TEST(BaseLanguageHostile, NumbersAndStepsTable) {
    struct Row {
        const char* Source;
        QString Expected; // the error, or a line the instruction list holds
    } rows[] = {
        // A literal too large for a double is no number.
        {"begin Result := 1e999 end", QStringLiteral("Invalid number \"1e999\"")},
        {"var i; begin for i := 1 to 2 step 1e999 do Result := i end",
         QStringLiteral("Invalid number \"1e999\"")},
        // A loop that never advances is refused, also when the step only
        // rounds to nothing.
        {"var i; begin for i := 0 to 9 step 0 do Result := i end", At("FOR loop step cannot be zero", 1, 35)},
        {"var i; begin for i := 0 to 9 step 0.0 do Result := i end",
         At("FOR loop step cannot be zero", 1, 37)},
        {"var i; begin for i := 0 to 9 step -0 do Result := i end",
         At("FOR loop step cannot be zero", 1, 36)},
        {"var i; begin for i := 0 to 9 step 1e-400 do Result := i end",
         At("FOR loop step cannot be zero", 1, 40)},
        // Whole steps keep their exact value; those past 64 bits are doubles.
        {"var i; begin for i := 0 to 9 step 9223372036854775807 do Result := i end",
         QStringLiteral("\nPushInteger 9223372036854775807\n")},
        {"var i; begin for i := 0 to 9 step -9223372036854775808 do Result := i end",
         QStringLiteral("\nPushInteger -9223372036854775808\n")},
        {"var i; begin for i := 0 to 9 step 1e19 do Result := i end", QStringLiteral("\nPushDouble 1e+19\n")},
        {"var i; begin for i := 0 to 9 step 99999999999999999999 do Result := i end",
         QStringLiteral("\nPushDouble 1e+20\n")},
        {"var i; begin for i := 0 to 9 step 2.5 do Result := i end", QStringLiteral("\nPushDouble 2.5\n")},
    };
    for (const Row& r : rows) {
        const QString outcome = CompileOutcome(QString::fromUtf8(r.Source));
        if (r.Expected.startsWith(u'\n'))
            EXPECT_TRUE(outcome.startsWith(QStringLiteral("ok\n")) && outcome.contains(r.Expected))
                << r.Source << " gives " << outcome.toStdString();
        else
            EXPECT_EQ(outcome, r.Expected) << r.Source;
    }
}

TEST(BaseLanguageHostile, LimitsOfTheParserAreNamed) {
    // Parentheses nested past the matcher's depth: the text is fine, the
    // nesting is not.
    const QString deep = QStringLiteral("begin Result := ") + Repeated(QStringLiteral("("), 40000) +
                         QStringLiteral("1") + Repeated(QStringLiteral(")"), 40000) + QStringLiteral(" end");
    EXPECT_TRUE(CompileOutcome(deep).startsWith(QStringLiteral("Nesting too deep.\r\nSource position: 1,")));
    // Well below the limit such nesting compiles.
    const QString fine = QStringLiteral("begin Result := ") + Repeated(QStringLiteral("("), 5000) +
                         QStringLiteral("1") + Repeated(QStringLiteral(")"), 5000) + QStringLiteral(" end");
    EXPECT_EQ(kv::test::RunBase(fine).AsString(), QStringLiteral("1"));

    TBaseScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("var x; begin x := 1; x := x + 1 end"));
    s.CurrentScript()->Parser()->SetMaxEffort(20);
    try {
        s.Compile();
        FAIL() << "compiled";
    } catch (const EsxCompileError& e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Parser effort limit exceeded.\r\nSource position:")))
            << e.Message().toStdString();
    }
}

TEST(BaseLanguageHostile, CaseOfTenThousandBranches) {
    QString source = QStringLiteral("var x, r;\r\nbegin\r\n  x := 9876;\r\n  case x of\r\n");
    for (int i = 0; i < 10000; ++i) source += QStringLiteral("    %1: r := %2;\r\n").arg(i).arg(i * 2);
    source += QStringLiteral("  else r := -1\r\n  end;\r\n  Result := r\r\nend.");
    TBaseScripter s;
    s.CurrentScript()->SetSourceText(source);
    EXPECT_EQ(s.Execute().AsString(), QStringLiteral("19752"));
}

TEST(BaseLanguageHostile, TensOfThousandsOfDeclarations) {
    // Every declaration and every use looks its name up: the lists are long.
    QString source;
    for (int i = 0; i < 20000; ++i) source += QStringLiteral("var v%1;\r\n").arg(i);
    source += QStringLiteral("var V19999;\r\nbegin end.");
    EXPECT_EQ(CompileOutcome(source), At("Redeclaration of global identifier 'V19999'", 20001, 10));

    // Routines declared ahead, implemented later and called, and locals,
    // all found ignoring case among many.
    source.clear();
    for (int i = 0; i < 40; ++i) source += QStringLiteral("function F%1(a): Integer; forward;\r\n").arg(i);
    for (int i = 0; i < 40; ++i) {
        source += QStringLiteral("function f%1(a): Integer;\r\nvar ").arg(i);
        for (int k = 0; k < 30; ++k) source += QStringLiteral("l%1%2").arg(k).arg(k < 29 ? ", " : ";\r\n");
        source += QStringLiteral("begin L29 := a; Result := l29 + %1 end;\r\n").arg(i);
    }
    source += QStringLiteral("var s, i;\r\nbegin\r\n  s := 0;\r\n");
    for (int i = 0; i < 40; ++i) source += QStringLiteral("  s := s + F%1(1);\r\n").arg(i);
    source += QStringLiteral("  Result := s\r\nend.");
    EXPECT_EQ(kv::test::RunBase(source).AsString(), QStringLiteral("820"));
}

TEST(BaseLanguageHostile, RowsStayRightInAVeryLongSource) {
    const QString source = Repeated(QStringLiteral("\r\n"), 200000) + QStringLiteral("begin y := 1 end");
    EXPECT_EQ(CompileOutcome(source), At("Unknown identifier or variable is not declared: 'y'", 200001, 8));
}

TEST(BaseLanguageHostile, RefusedFormFileIsReportedAtItsDirective) {
    QTemporaryDir dir;
    TBaseScripter s;
    s.ProjectFolder = dir.path();
    s.CurrentScript()->SetSourceText(
        QStringLiteral("var x;\r\n  (*{$FORM TMain, nothere.dfm}*)\r\nbegin Result := 1 end."));
    try {
        s.Compile();
        FAIL() << "compiled";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Cannot find form file \"nothere.dfm\"."));
        EXPECT_EQ(e.Row(), 2);
        EXPECT_EQ(e.Col(), 3);
    }
    // A silent compile, as the refactor's, records the unit and reports nothing.
    EXPECT_NO_THROW(s.CurrentScript()->SilentCompile());
    EXPECT_TRUE(s.CurrentScript()->SilentCompiled());
}

} // namespace
