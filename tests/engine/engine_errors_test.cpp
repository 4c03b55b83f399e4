/*
 * Raises engine errors through their helper functions or by direct construction, catches them as
 * the common base Exception, and compares the exact class and full text. A table drives the
 * framing checks, while a separate test reads back the fields of a runtime report.
 */
#include "engine/engine_errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

TEST(EngineErrors, MessageFrames) {
    struct Case {
        std::function<void()> Raise;
        TClass Class;
        const char* Message;
    } cases[] = {
        {[] { RaiseRuntimeError("boom"); }, EsxRuntimeError::StaticClass(), "boom"},
        {[] { RaiseScripterFatal("boom"); }, EsxScripterFatal::StaticClass(), "boom"},
        {[] { RaiseInternalError("boom"); }, EsxInternalError::StaticClass(), "INTERNAL ERROR\r\nboom"},
        {[] { RaiseDefinitionError("boom"); }, EsxDefinitionError::StaticClass(), "Definition ERROR\r\nboom"},
        {[] { RaiseScriptInfoError("boom"); }, EsxScriptInfoError::StaticClass(), "ScriptInfo ERROR\r\nboom"},
        {[] { RaiseNoMachineClass(); }, EsxInternalError::StaticClass(),
         "INTERNAL ERROR\r\nVirtual Machine class not specified. Please add unit \"ScripterInit\" to the "
         "uses "
         "clause of your application"},
        {[] { RaiseNoScriptFormClass(); }, EsxInternalError::StaticClass(),
         "INTERNAL ERROR\r\nDefaultScriptFormClass class not specified. Please add unit \"ScripterInit\" to "
         "the "
         "uses clause of your application"},
        {[] { throw EsxScripterRuntime(nullptr, 3, 7, "boom"); }, EsxScripterRuntime::StaticClass(),
         "RUNTIME ERROR\r\nboom\r\nPosition: 3, 7"},
    };
    // Each row runs in its own trace scope, so a failure names the message being checked and the
    // remaining rows still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            c.Raise();
            // This records a failure without throwing, so a helper that returns normally is
            // reported instead of passing silently.
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            // Catching by reference keeps the thrown object's dynamic class, so raising a parent
            // or sibling class fails here even when the text matches.
            EXPECT_EQ(e.ClassType(), c.Class);
            EXPECT_EQ(e.Message().toStdString(), c.Message);
        }
    }
}

TEST(EngineErrors, RuntimeReportKeepsItsParts) {
    const EsxScripterRuntime e(nullptr, 12, 0, "Division by zero");
    EXPECT_EQ(e.Row(), 12);
    EXPECT_EQ(e.Col(), 0);
    EXPECT_EQ(e.Script(), nullptr);
    EXPECT_EQ(e.OriginalMessage(), "Division by zero");
    EXPECT_EQ(e.Message(), "RUNTIME ERROR\r\nDivision by zero\r\nPosition: 12, 0");
}
