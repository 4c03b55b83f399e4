#pragma once
// Helpers of the library tests: expressions evaluated by a Base Language
// script, the error a script's routine raises as the script itself sees
// it, pinned format settings and clock, and a dialog service that answers.

#include "base_language_support.h"
#include "engine/script_dialogs.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/float_control.h"
#include "platform/rtl/format_settings.h"

#include <QStringList>
#include <deque>

namespace kv::test {

// The value of an expression, computed by "Result := <expression>" in a
// fresh scripter (after the uses clause when one is given).
inline TScriptValue Eval(const QString& expression, const QString& uses = QString()) {
    const QString head = uses.isEmpty() ? QString() : QStringLiteral("uses %1;\r\n").arg(uses);
    return RunBase(head + QStringLiteral("begin\r\n  Result := %1;\r\nend.").arg(expression));
}

inline QString EvalText(const QString& expression, const QString& uses = QString()) {
    return ScriptValueToString(Eval(expression, uses));
}

// "Class: message" of the error the statement raises, caught by the
// script and read through LastExceptionClassName and LastExceptionMessage;
// "" when it raises nothing.
inline QString ErrorOf(const QString& statement, const QString& uses = QString()) {
    const QString head = uses.isEmpty() ? QString() : QStringLiteral("uses %1;\r\n").arg(uses);
    return ScriptValueToString(
        RunBase(head + QStringLiteral("var x;\r\nbegin\r\n  Result := '';\r\n  try\r\n    %1;\r\n"
                                      "  except\r\n    Result := LastExceptionClassName + "
                                      "': ' + LastExceptionMessage;\r\n  end;\r\nend.")
                           .arg(statement)));
}

// Format settings and the clock as the tests know them, and the thread's
// floating-point settings as they were, put back afterwards.
class TPinnedSettings {
public:
    TPinnedSettings() : FSaved(FormatSettings()) {
        FormatSettings() = TFormatSettings::Invariant();
        FormatSettings().DateSeparator = u'-';
        FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        FormatSettings().LongTimeFormat = QStringLiteral("hh:nn:ss");
        FPreviousClock = SetNowFunction([] { return 45351.5; }); // 2024-02-29 12:00
        FRound = GetRoundMode();
        FMask = GetExceptionMask();
    }
    ~TPinnedSettings() {
        FormatSettings() = FSaved;
        SetNowFunction(FPreviousClock);
        SetRoundMode(FRound);
        SetExceptionMask(FMask);
        ClearExceptions();
    }
    TPinnedSettings(const TPinnedSettings&) = delete;
    TPinnedSettings& operator=(const TPinnedSettings&) = delete;

private:
    TFormatSettings FSaved;
    TNowFunction FPreviousClock;
    TRoundingMode FRound;
    TArithmeticExceptionMask FMask;
};

// Records what scripts show and answers their input queries from a queue
// (cancelled when the queue is empty). Installed for its lifetime.
class TAnsweringScriptDialogs : public TsxScriptDialogs {
public:
    struct TAnswer {
        bool Confirmed;
        QString Value;
    };
    TAnsweringScriptDialogs() : FPrevious(SetScriptDialogs(this)) {}
    ~TAnsweringScriptDialogs() override { SetScriptDialogs(FPrevious); }
    TAnsweringScriptDialogs(const TAnsweringScriptDialogs&) = delete;
    TAnsweringScriptDialogs& operator=(const TAnsweringScriptDialogs&) = delete;

    void ShowMessage(const QString& text) override { Shown << text; }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
        Asked << caption + u'|' + prompt + u'|' + value;
        if (Answers.empty()) return false;
        const TAnswer answer = Answers.front();
        Answers.pop_front();
        if (answer.Confirmed) value = answer.Value;
        return answer.Confirmed;
    }
    void Beep() override { ++Beeps; }

    QStringList Shown;
    QStringList Asked;
    std::deque<TAnswer> Answers;
    int Beeps = 0;

private:
    TsxScriptDialogs* FPrevious;
};

} // namespace kv::test
