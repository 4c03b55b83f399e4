// Libraries as Base Language units see them: the implicit "General", units
// of the scripter used as libraries, library files on the search path, and
// the end of libraries with their units and scripters.

#include "engine/script_based_library.h"
#include "languages/general_library.h"
#include "library_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Each test builds its own scripter in memory, gives it extra units or library files, and mostly
// judges the outcome by the text a script returns or the message an error carries. A unit added
// under a name becomes a library once another unit names it or the host loads it, and the tests
// then look at the instance through the scripter's list or FindLibraryFor. The tests at the end
// use a fixture that redirects the program's folder and the working folder, which are process-wide
// and must be put back after each test.
TsxScript* AddUnit(TsxCustomScripter& s, const QString& name, const QString& source) {
    TsxScript* unit = s.AddScript();
    unit->SetUnitName(name);
    unit->SetSourceText(source);
    return unit;
}

// Gives the message of the error the action raises, or an empty string when it raises nothing, so
// a test expecting an error fails on silence too. Only Exception and its descendants are caught;
// anything else travels on to gtest.
QString ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(LibraryLoading, ANewScripterHoldsOnlyGeneral) {
    TBaseScripter s;
    ASSERT_EQ(s.LibInstanceCount(), 1);
    TsxScripterLibrary* general = s.LibInstances(0);
    EXPECT_EQ(general->LibraryName(), QStringLiteral("General"));
    // The list holds instance names, and a negative index means the name is absent.
    EXPECT_GE(s.DefaultInstanceList().IndexOf(QStringLiteral("General")), 0);
    // Every spelling gives the one instance; adding the class again too.
    EXPECT_EQ(s.LoadLibrary(QStringLiteral("gEnErAl"), false, false), general);
    EXPECT_EQ(s.AddLibrary(LibraryClassOf<TsxSystemLibrary>(), false), general);
    EXPECT_EQ(s.LibInstanceCount(), 1);
    // Members are reached with and without the library's name.
    EXPECT_EQ(ScriptValueToString(RunBase("begin Result := General.UpperCase('a') + UpperCase('b') end.")),
              QStringLiteral("AB"));
}

TEST(LibraryLoading, AUnitUsedByTwoUnitsIsOneLibrary) {
    TBaseScripter s;
    TsxScript* main = s.CurrentScript();
    AddUnit(s, "Counter",
            "var Count, Label;\r\nfunction Next(n): Integer;\r\nbegin\r\n  Count := Count + n;\r\n  "
            "Result := "
            "Count;\r\nend;\r\nprocedure Twice(var x);\r\nbegin\r\n  x := x * 2;\r\nend;\r\nbegin\r\nend.");
    // Other reaches Counter through a uses clause of its own, so Counter is asked for twice within
    // one scripter.
    AddUnit(
        s, "Other",
        "uses Counter;\r\nfunction Bump: Integer;\r\nbegin\r\n  Result := Next(10);\r\nend;\r\nbegin end.");
    // Count goes from 1 to 2 with Next(1) and to 12 with Bump. Twice turns v from 3 into 6 through
    // its var parameter, and Counter.Next(0) returns 12 again. Joined as text, these give 12, x, 6
    // and 12.
    main->SetSourceText(
        QStringLiteral("uses Counter, Other;\r\nvar v;\r\nbegin\r\n  Count := 1;\r\n  Label := 'x';\r\n"
                       "  Next(1);\r\n  Bump;\r\n  v := 3;\r\n  Twice(v);\r\n"
                       "  Result := IntToStr(Count) + Label + IntToStr(v) + IntToStr(Counter.Next(0));\r\n"
                       "end."));
    // Both units see the globals of the one unit: 1 + 1 + 10.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("12x612"));
    // Counter and Other give one instance each. A second copy of Counter would raise the number to
    // 3 and split its globals between the two users.
    int scriptBased = 0;
    for (int i = 0; i < s.LibInstanceCount(); ++i)
        if (s.LibInstances(i)->InheritsFrom(TsxScriptBasedLibrary::StaticClass())) ++scriptBased;
    EXPECT_EQ(scriptBased, 2);
    EXPECT_TRUE(main->UsedUnits().Items(0)->IsScript);
}

TEST(LibraryLoading, AUnitImportedBecomesADefaultLibraryAnyway) {
    TBaseScripter s;
    AddUnit(s, "Tools", "function Twice(x): Integer; begin Result := x * 2; end; begin end.");
    // Twice is called without the prefix "Tools." although the unit is only imported. The Math
    // library refuses that under imports.
    s.CurrentScript()->SetSourceText(QStringLiteral("imports Tools; begin Result := Twice(4) end."));
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("8"));
}

TEST(LibraryLoading, PrivateRoutinesAndTheMainBlockStayInside) {
    TBaseScripter s;
    TsxScript* tools = AddUnit(s, "Tools", "function Shown: Integer; begin Result := 1; end; begin end.");
    s.LoadLibrary(QStringLiteral("Tools"), true, false);
    TsxScripterLibrary* library = nullptr;
    // Fills library and must succeed before the cast below, which would otherwise work on a null
    // pointer.
    ASSERT_TRUE(tools->FindLibraryFor(&s, library));
    const auto* based = static_cast<TsxScriptBasedLibrary*>(library);
    // The main block of Tools does not become a method, so the single function is the whole list.
    // The size is asserted first because the next check indexes into it.
    ASSERT_EQ(based->MethodList().size(), 1u);
    EXPECT_EQ(based->MethodList()[0]->Name(), QStringLiteral("Shown"));
    // The class name is a fixed prefix followed by the unit's name; the default instance list uses
    // the same text for this library.
    EXPECT_EQ(based->NewClass()->Name(), QStringLiteral("TsxScriptBasedLibraryTools"));
}

TEST(LibraryLoading, CircularUseIsRefused) {
    TBaseScripter s;
    AddUnit(s, "B", "uses A; begin end.");
    TsxScript* a = AddUnit(s, "A", "uses B; begin end.");
    // Compiling A brings in B, whose uses clause leads back to A while A is still being compiled.
    // The error names A, the unit reached a second time.
    const QString error = ErrorText([&] { a->Compile(); });
    EXPECT_TRUE(error.contains(QStringLiteral("Circular reference for unit A."))) << error.toStdString();
}

TEST(LibraryLoading, NamesNothingProvidesGoToTheHostThenFail) {
    TBaseScripter s;
    QStringList asked;
    // The handler captures this by reference. It stays null during the requests for "Nowhere" and
    // is set just before "Extra" is requested.
    TsxSystemLibrary* offered = nullptr;
    s.OnLoadLibrary = [&](TObject*, const QString& name, bool, TsxScripterLibrary*& library, bool& handled) {
        asked << name;
        if (name == QLatin1String("Extra")) {
            library = offered;
            handled = true;
        }
    };
    const QString error = ErrorText([&] { s.LoadLibrary(QStringLiteral("Nowhere"), true, false); });
    EXPECT_EQ(error, QStringLiteral("INTERNAL ERROR\r\nLibrary 'Nowhere' not found"));
    // With the last argument true, a name that cannot be resolved gives null instead of the error
    // above.
    EXPECT_EQ(s.LoadLibrary(QStringLiteral("Nowhere"), true, true), nullptr);
    // The existing General instance serves as the host's answer, so the next check can tell that
    // LoadLibrary returns the very pointer the handler supplied.
    offered = static_cast<TsxSystemLibrary*>(s.LibInstances(0));
    EXPECT_EQ(s.LoadLibrary(QStringLiteral("Extra"), true, false), offered);
    // The handler is asked once for each request, including the one that ended in an error. This
    // is checked before the compile below, which could add further names.
    EXPECT_EQ(asked, (QStringList{"Nowhere", "Nowhere", "Extra"}));
    // A uses clause reports the name as a compile error of the unit.
    s.CurrentScript()->SetSourceText(QStringLiteral("uses Missing; begin end."));
    EXPECT_TRUE(ErrorText([&] { s.Compile(); }).contains(QStringLiteral("Library 'Missing' not found")));
}

TEST(LibraryLoading, VarArgumentsComeBackUnlessTheCallerWasHalted) {
    TBaseScripter s;
    s.DefineMethod(QStringLiteral("HaltAll"), 0, tkNone, nullptr,
                   TMachineProc{[](TsxVirtualMachine& m, void*) { m.Scripter()->Halt(); }, nullptr});
    // Put assigns 5 before it looks at stop, so both runs change x in the same way and differ only
    // in whether the call ends normally.
    AddUnit(s, "Setter", "procedure Put(var x; stop); begin x := 5; if stop then HaltAll; end; begin end.");
    TsxScript* main = s.CurrentScript();
    main->SetSourceText(QStringLiteral("uses Setter; var v; begin v := 1; Put(v, False); end."));
    s.Execute();
    // Looks v up by name on each call, so the second check does not hold on to an object found
    // before the source was replaced.
    const auto global = [&] {
        return ScriptValueToString(main->ScriptInfo()->Globals().FindByName("v")->Value());
    };
    EXPECT_EQ(global(), QStringLiteral("5"));
    main->SetSourceText(QStringLiteral("uses Setter; var v; begin v := 1; Put(v, True); v := 7; end."));
    s.Execute();
    // Neither the 5 assigned inside Put nor the 7 after the call arrives: the halt skips the copy
    // back and also ends the calling unit.
    EXPECT_EQ(global(), QStringLiteral("1"));
}

TEST(LibraryLoading, AGlobalTheUnitDoesNotHaveReadsNull) {
    TBaseScripter s;
    TsxScript* tools = AddUnit(s, "Tools", "var Known; begin end.");
    s.LoadLibrary(QStringLiteral("Tools"), true, false);
    TsxScripterLibrary* library = nullptr;
    ASSERT_TRUE(tools->FindLibraryFor(&s, library));
    TsxVirtualMachine* m = s.CurrentScript()->VirtualMachine();
    // Takes the getter made for Known and calls it directly, with null as the third argument and
    // no values. The outcome must be a null value rather than an exception.
    const TMachineProc getter = static_cast<TsxScriptBasedLibrary*>(library)->PropList()[0]->Getter();
    EXPECT_TRUE(m->CallHostRoutine(getter, library, nullptr, {}).IsNull());
}

TEST(LibraryLoading, RemovingAUnitsLibraryClearsTheOtherUnits) {
    TBaseScripter s;
    TsxScript* tools = AddUnit(s, "Tools", "function One: Integer; begin Result := 1; end; begin end.");
    TsxScript* main = s.CurrentScript();
    main->SetSourceText(QStringLiteral("uses Tools; begin Result := One end."));
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("1"));
    // Taken after the run, when Tools is already among the instances, so removing it must lower
    // the count by exactly one.
    const int count = s.LibInstanceCount();
    tools->SelfUnregisterAsLibrary(QString());
    EXPECT_EQ(s.LibInstanceCount(), count - 1);
    // The main unit was compiled against the library that has gone, so its code is dropped too.
    // The method named after the unit and the default instance must disappear with it.
    EXPECT_FALSE(main->Compiled());
    EXPECT_EQ(s.InternalClass()->MethodByName(QStringLiteral("Tools")), nullptr);
    EXPECT_LT(s.DefaultInstanceList().IndexOf(QStringLiteral("TsxScriptBasedLibraryTools")), 0);
    // Compiled again, the unit is used again.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("1"));
    // Changing the library's source does the same.
    tools->SetSourceText(QStringLiteral("function One: Integer; begin Result := 2; end; begin end."));
    // New source in Tools also invalidates the unit that uses it. If main stayed compiled, the
    // next run could still return 1.
    EXPECT_FALSE(main->Compiled());
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("2"));
}

TEST(LibraryLoading, AUnitLeavesAnotherScripterWhenEitherGoes) {
    TBaseScripter owner;
    TsxScript* tools = AddUnit(owner, "Tools", "function One: Integer; begin Result := 1; end; begin end.");
    {
        // This scripter ends with the block while the unit and its owner live on. The same unit
        // must then be able to register with another scripter.
        TBaseScripter user;
        const int before = user.LibInstanceCount();
        tools->SelfRegisterAsLibrary(&user, QStringLiteral("Tools"));
        EXPECT_TRUE(tools->IsRegisteredAsLibrary(&user));
        // Registered there, its routines need no uses clause.
        user.CurrentScript()->SetSourceText(QStringLiteral("begin Result := One end."));
        EXPECT_EQ(ScriptValueToString(user.Execute()), QStringLiteral("1"));
        EXPECT_EQ(user.LibInstanceCount(), before + 1);
    }
    auto user = std::make_unique<TBaseScripter>();
    const int before = user->LibInstanceCount();
    tools->SelfRegisterAsLibrary(user.get(), QStringLiteral("Tools"));
    // Now the unit goes first and the scripter using it survives, so the library has to leave that
    // scripter's list and bring the count back to its earlier value.
    owner.RemoveScript(tools);
    EXPECT_EQ(user->LibInstanceCount(), before);
}

// Library files: the program's folder and the working folder as two
// temporary folders.
class LibraryFiles : public ::testing::Test {
protected:
    // The previous folders are kept before anything can fail in a test. The extensions set here
    // must match the file names the tests write.
    void SetUp() override {
        FPreviousProgramFolder = SetProgramFolder(FProgram.path());
        FPreviousFolder = QDir::currentPath();
        QDir::setCurrent(FWorking.path());
        FScripter.LibOptions()->SetUseScriptFiles(true);
        FScripter.LibOptions()->SetSourceFileExt(QStringLiteral(".kvs"));
        FScripter.LibOptions()->SetCompiledFileExt(QStringLiteral(".kvc"));
    }
    // Runs before the temporary folders are destroyed, so the process no longer stands in a folder
    // about to be deleted, and later tests find the folders they expect.
    void TearDown() override {
        QDir::setCurrent(FPreviousFolder);
        SetProgramFolder(FPreviousProgramFolder);
    }

    // Creates missing parent folders and replaces the content of an existing file. A failed open
    // ends only this helper, not the calling test, because the assertion returns from the function
    // it stands in.
    static void Put(const QString& path, const QString& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The source of a unit whose function returns the given word, so a script's result reveals
    // which file was picked. The word lands inside a quoted script literal and must not contain a
    // single quote.
    static QString Library(const char* where) {
        return QStringLiteral("function Where: string; begin Result := '%1'; end; begin end.").arg(where);
    }
    // Tests that change the files after this call use a fresh scripter instead of calling it
    // again, since this one has already loaded Util.
    QString Where() {
        FScripter.CurrentScript()->SetSourceText(QStringLiteral("uses Util; begin Result := Where end."));
        return ScriptValueToString(FScripter.Execute());
    }

    QTemporaryDir FProgram, FWorking, FOther;
    QString FPreviousProgramFolder, FPreviousFolder;
    TBaseScripter FScripter;
};

TEST_F(LibraryFiles, TheProgramsFolderComesBeforeTheWorkingFolder) {
    Put(FWorking.filePath("Util.kvs"), Library("working"));
    EXPECT_EQ(Where(), QStringLiteral("working"));
    ASSERT_EQ(FScripter.LoadedScripts().size(), 1u);
    EXPECT_EQ(FScripter.LoadedScripts()[0]->FileName(), FWorking.filePath("Util.kvs"));
    TBaseScripter fresh;
    fresh.LibOptions()->Assign(FScripter.LibOptions());
    // Written only now, so the first run had to fall back to the working folder. With both files
    // present, the new scripter must take this one.
    Put(FProgram.filePath("Util.kvs"), Library("program"));
    fresh.CurrentScript()->SetSourceText(QStringLiteral("uses Util; begin Result := Where end."));
    EXPECT_EQ(ScriptValueToString(fresh.Execute()), QStringLiteral("program"));
}

TEST_F(LibraryFiles, ConfiguredFoldersAreSearchedInOrder) {
    Put(FOther.filePath("b/Util.kvs"), Library("b"));
    Put(FOther.filePath("c/Util.kvs"), Library("c"));
    TStringList path;
    // The path mixes an empty entry, a blank one and an entry holding two folders separated by a
    // semicolon. Folder "a" is not created, so the search must pass over it and reach "b" before
    // "c".
    path.Add(QString());
    path.Add(QStringLiteral("   "));
    path.Add(FOther.filePath("a") + u';' + FOther.filePath("b"));
    path.Add(FOther.filePath("c"));
    FScripter.LibOptions()->SetSearchPath(&path);
    EXPECT_EQ(Where(), QStringLiteral("b"));
}

TEST_F(LibraryFiles, ACompiledFileWinsAndACorruptOneIsRefused) {
    Put(FProgram.filePath("Util.kvs"), Library("source"));
    {
        // Compiles a text that differs from the source file next to it, so the result shows which
        // of the two files was used.
        TBaseScripter compiler;
        compiler.CurrentScript()->SetSourceText(Library("compiled"));
        compiler.CurrentScript()->SaveCodeToFile(FProgram.filePath("Util.kvc"));
    }
    EXPECT_EQ(Where(), QStringLiteral("compiled"));
    ASSERT_EQ(FScripter.LoadedScripts().size(), 1u);
    EXPECT_EQ(FScripter.LoadedScripts()[0]->FileName(), FProgram.filePath("Util.kvc"));

    TBaseScripter fresh;
    fresh.LibOptions()->Assign(FScripter.LibOptions());
    // The valid source file is still in the same folder, yet a damaged compiled file ends the
    // search with an error instead of falling back to the source. No loaded script may remain
    // behind.
    Put(FProgram.filePath("Util.kvc"), QString(200, u'x'));
    fresh.CurrentScript()->SetSourceText(QStringLiteral("uses Util; begin Result := Where end."));
    EXPECT_TRUE(ErrorText([&] { fresh.Execute(); }).contains(QStringLiteral("Invalid executable file signature")));
    EXPECT_TRUE(fresh.LoadedScripts().empty());
}

TEST_F(LibraryFiles, NamesThatCouldLeaveTheFoldersAreNotLookedFor) {
    // This file lies directly above the search folder, so "../Util" would reach a real file if the
    // name were simply joined to the path.
    Put(FOther.filePath("Util.kvs"), Library("other"));
    TStringList path;
    path.Add(FOther.filePath("sub"));
    FScripter.LibOptions()->SetSearchPath(&path);
    Put(FOther.filePath("sub/x.kvs"), Library("x"));
    for (const char* name : {"../Util", "sub/x", "..", "sub\\x"})
        EXPECT_EQ(FScripter.LoadLibrary(QString::fromLatin1(name), true, true), nullptr) << name;
    // Proves that the search path itself works, so the null results above do not come from a wrong
    // folder.
    EXPECT_NE(FScripter.LoadLibrary(QStringLiteral("x"), true, true), nullptr);
    // Files stay off unless the host turns them on.
    TBaseScripter plain;
    TStringList same;
    same.Add(FOther.filePath("sub"));
    plain.LibOptions()->SetSearchPath(&same);
    EXPECT_EQ(plain.LoadLibrary(QStringLiteral("x"), true, true), nullptr);
}

} // namespace
} // namespace kv::test
