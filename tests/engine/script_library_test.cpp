// Library classes and instances in a scripter: names, the process-wide
// list, adding a library by class or name, its accessor and default
// instance, removing it, and the options of the file search.

#include "engine/engine_errors.h"
#include "engine/script_library.h"
#include "engine/scripter.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Library classes whose names and Init a test can follow.
class TLoggingLibrary : public TsxScripterLibrary {
    KV_OBJECT(TLoggingLibrary, TsxScripterLibrary)
public:
    using TsxScripterLibrary::TsxScripterLibrary;
    ~TLoggingLibrary() override { ++Freed; }
    // Defines a script class for the library's own class, with Ping taking no arguments and
    // returning 7. The method's routine carries this library as its data pointer.
    void Init() override {
        ++Inits;
        // What Init registers belongs to the library being registered.
        Context = FScripter->LibraryNameUnderRegistration();
        FScripter->DefineClass(ClassType())
            ->DefineMethod(QStringLiteral("Ping"), 0, tkInteger, nullptr,
                           TMachineProc{[](TsxVirtualMachine& m, void*) { m.ReturnOutputArg(7); }, this});
    }
    void Finalize() override { ++Finalizes; }
    // Static, because the tests read the counts after the instance is gone, and a scripter creates
    // the instance itself.
    static inline int Inits = 0, Finalizes = 0, Freed = 0;
    static inline QString Context;
};

// The lower-case t shows that the prefix is dropped whatever its case.
class tLowerLibrary : public TsxScripterLibrary {
    KV_OBJECT(tLowerLibrary, TsxScripterLibrary)
public:
    using TsxScripterLibrary::TsxScripterLibrary;
};

// Has no T to drop, so the library name is the whole class name.
class XNamedLibrary : public TsxScripterLibrary {
    KV_OBJECT(XNamedLibrary, TsxScripterLibrary)
public:
    using TsxScripterLibrary::TsxScripterLibrary;
};

// Fails after it has already defined its class, so the scripter has a half-finished registration
// to undo.
class TFailingLibrary : public TsxScripterLibrary {
    KV_OBJECT(TFailingLibrary, TsxScripterLibrary)
public:
    using TsxScripterLibrary::TsxScripterLibrary;
    void Init() override {
        FScripter->DefineClass(ClassType());
        throw EsxDefinitionError(QStringLiteral("broken"));
    }
};

// Registers the test classes explicitly for the lifetime of the fixture.
class ScriptLibrary : public ::testing::Test {
protected:
    // Registering with true makes a class explicit: a new scripter does not create it until asked.
    // The counters start at zero for each test because they are shared by the whole process.
    void SetUp() override {
        for (TsxScripterLibraryClass cls : Classes()) RegisterScripterLibrary(cls, true);
        TLoggingLibrary::Inits = TLoggingLibrary::Finalizes = TLoggingLibrary::Freed = 0;
    }
    // The library list outlives the fixture, so the classes are taken out again; otherwise they
    // would stay visible to later tests.
    void TearDown() override {
        for (TsxScripterLibraryClass cls : Classes()) LibraryList().Remove(cls);
    }
    static std::vector<TsxScripterLibraryClass> Classes() {
        return {LibraryClassOf<TLoggingLibrary>(), LibraryClassOf<tLowerLibrary>(),
                LibraryClassOf<XNamedLibrary>(), LibraryClassOf<TFailingLibrary>()};
    }
};

TEST_F(ScriptLibrary, LibraryNamesAreClassNamesWithoutTheirT) {
    EXPECT_EQ(LibraryClassOf<TLoggingLibrary>()->LibraryName(), QStringLiteral("LoggingLibrary"));
    EXPECT_EQ(LibraryClassOf<tLowerLibrary>()->LibraryName(), QStringLiteral("LowerLibrary"));
    EXPECT_EQ(LibraryClassOf<XNamedLibrary>()->LibraryName(), QStringLiteral("XNamedLibrary"));
    EXPECT_EQ(LibraryList().FindByLibraryName(QStringLiteral("lowerlibrary"))->LibraryClass(),
              LibraryClassOf<tLowerLibrary>());
    // The list is searched by library name, in any case, but the class name with its T does not
    // match.
    EXPECT_EQ(LibraryList().FindByLibraryName(QStringLiteral("TLoggingLibrary")), nullptr);
}

TEST_F(ScriptLibrary, ExplicitLibrariesComeWhenAskedForOnce) {
    TsxCustomScripter s;
    EXPECT_EQ(s.FindLibraryByClass(LibraryClassOf<TLoggingLibrary>()), nullptr);
    // A new scripter may already hold implicit libraries, so the test compares with this count
    // instead of expecting a fixed number.
    const int before = s.LibInstanceCount();
    TsxScripterLibrary* library = s.LoadLibrary(QStringLiteral("LOGGINGlibrary"), true, false);
    ASSERT_NE(library, nullptr);
    // Asking again by name in another case, or by class, returns the existing instance; Init
    // therefore runs once and the count rises by one.
    EXPECT_EQ(s.LoadLibrary(QStringLiteral("logginglibrary"), false, false), library);
    EXPECT_EQ(s.AddLibrary(LibraryClassOf<TLoggingLibrary>(), false), library);
    EXPECT_EQ(s.LibInstanceCount(), before + 1);
    EXPECT_EQ(TLoggingLibrary::Inits, 1);
    EXPECT_EQ(TLoggingLibrary::Context, QStringLiteral("LoggingLibrary"));
    // The name is set only while Init runs. If it stayed, later definitions would be attributed to
    // this library.
    EXPECT_TRUE(s.LibraryNameUnderRegistration().isEmpty());
    // The accessor returns the instance; the default instance carries the
    // library's name.
    TsxMethod* accessor = s.InternalClass()->MethodByName(QStringLiteral("LoggingLibrary"));
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->ResultDataType(), tkClass);
    EXPECT_EQ(accessor->ResultClass(), TLoggingLibrary::StaticClass());
    // Calls the accessor the way the machine would, with neither instance nor arguments, and
    // unwraps the object from the returned script value.
    EXPECT_EQ(ScriptValueToObject(s.Machine()->CallHostRoutine(accessor->Proc(), nullptr, nullptr, {})),
              library);
    const int instance = s.DefaultInstanceList().IndexOf(QStringLiteral("LoggingLibrary"));
    // Fatal on failure, because the index is used on the next line.
    ASSERT_GE(instance, 0);
    EXPECT_EQ(s.DefaultInstanceList().Items(instance)->Instance(), library);
    // The class of the instance has what Init registered.
    TsxMethod* ping = nullptr;
    // The search goes through the default instances and hands the method back in its second
    // argument. It finds Ping because the library instance is one of them.
    EXPECT_GE(s.DefaultInstanceList().FindInstanceByMethodName(QStringLiteral("Ping"), ping), 0);
    // The method keeps the name that was under registration when it was defined, so its origin is
    // known after Init has returned.
    EXPECT_EQ(ping->LibContext(), QStringLiteral("LoggingLibrary"));
}

TEST_F(ScriptLibrary, ALibraryAddedNotAsDefaultHasOnlyItsAccessor) {
    TsxCustomScripter s;
    s.AddLibrary(LibraryClassOf<XNamedLibrary>(), false);
    EXPECT_NE(s.InternalClass()->MethodByName(QStringLiteral("XNamedLibrary")), nullptr);
    // A negative index means that the name is not in the list.
    EXPECT_LT(s.DefaultInstanceList().IndexOf(QStringLiteral("XNamedLibrary")), 0);
}

TEST_F(ScriptLibrary, RemovingTakesAccessorAndDefaultInstanceAway) {
    TsxCustomScripter s;
    TsxScripterLibrary* library = s.AddLibrary(LibraryClassOf<TLoggingLibrary>(), true);
    // Removal calls Finalize and takes the library out of the scripter, but does not free it. From
    // here on the caller owns the object and has to delete it.
    s.RemoveLibraryInstance(library, QStringLiteral("LoggingLibrary"));
    EXPECT_EQ(TLoggingLibrary::Finalizes, 1);
    EXPECT_EQ(s.FindLibraryByClass(LibraryClassOf<TLoggingLibrary>()), nullptr);
    EXPECT_EQ(s.InternalClass()->MethodByName(QStringLiteral("LoggingLibrary")), nullptr);
    EXPECT_LT(s.DefaultInstanceList().IndexOf(QStringLiteral("LoggingLibrary")), 0);
    delete library;
    EXPECT_EQ(TLoggingLibrary::Freed, 1);
}

TEST_F(ScriptLibrary, ALibraryWhoseInitFailsLeavesNothing) {
    TsxCustomScripter s;
    const int before = s.LibInstanceCount();
    // The error from Init reaches the caller unchanged, and the scripter has by then dropped the
    // instance, left no accessor and cleared the registration name.
    EXPECT_THROW(s.LoadLibrary(QStringLiteral("FailingLibrary"), true, false), EsxDefinitionError);
    EXPECT_EQ(s.LibInstanceCount(), before);
    EXPECT_EQ(s.InternalClass()->MethodByName(QStringLiteral("FailingLibrary")), nullptr);
    EXPECT_TRUE(s.LibraryNameUnderRegistration().isEmpty());
}

TEST_F(ScriptLibrary, ImplicitLibrariesComeWithEveryScripterAndGoWithIt) {
    // SetUp registered this class as explicit; registering it again with false makes each scripter
    // created afterwards bring its own instance.
    RegisterScripterLibrary(LibraryClassOf<TLoggingLibrary>(), false);
    {
        // The inner scope destroys the scripter before the counters are read.
        TsxCustomScripter s;
        EXPECT_NE(s.FindLibraryByClass(LibraryClassOf<TLoggingLibrary>()), nullptr);
        EXPECT_GE(s.DefaultInstanceList().IndexOf(QStringLiteral("LoggingLibrary")), 0);
    }
    // Freed with the scripter, without Finalize.
    EXPECT_EQ(TLoggingLibrary::Freed, 1);
    EXPECT_EQ(TLoggingLibrary::Finalizes, 0);
    LibraryList().Remove(LibraryClassOf<TLoggingLibrary>());
}

TEST_F(ScriptLibrary, NothingFoundIsAnInternalErrorUnlessSilent) {
    TsxCustomScripter s;
    try {
        s.LoadLibrary(QStringLiteral("Nowhere"), true, false);
        FAIL();
    } catch (const EsxInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR\r\nLibrary 'Nowhere' not found"));
    }
    // The third argument makes the search silent: the result is null instead of an exception.
    EXPECT_EQ(s.LoadLibrary(QStringLiteral("Nowhere"), true, true), nullptr);
}

TEST(ScripterLibraryOptions, DefaultsAndCopies) {
    TScripterLibraryOptions options;
    EXPECT_FALSE(options.UseScriptFiles());
    EXPECT_EQ(options.SearchPath()->Count(), 2);
    EXPECT_EQ(options.SearchPath()->Get(0), QStringLiteral("$(CURDIR)"));
    EXPECT_EQ(options.SearchPath()->Get(1), QStringLiteral("$(APPDIR)"));
    EXPECT_TRUE(options.SourceFileExt().isEmpty());
    TScripterLibraryOptions other;
    other.SetUseScriptFiles(true);
    other.SetSourceFileExt(QStringLiteral(".kvs"));
    other.SetCompiledFileExt(QStringLiteral(".kvc"));
    other.SetFormFileExt(QStringLiteral(".kvf"));
    // The new object starts with the two default folders, so they are cleared to leave exactly one
    // path.
    other.SearchPath()->Clear();
    other.SearchPath()->Add(QStringLiteral("/opt/lib"));
    options.Assign(&other);
    EXPECT_TRUE(options.UseScriptFiles());
    EXPECT_EQ(options.CompiledFileExt(), QStringLiteral(".kvc"));
    EXPECT_EQ(options.FormFileExt(), QStringLiteral(".kvf"));
    // Assign replaces the search path and does not append to it: two entries become one, not
    // three.
    EXPECT_EQ(options.SearchPath()->Count(), 1);
    TsxCustomScripter s;
    s.SetLibOptions(&other);
    EXPECT_EQ(s.LibOptions()->SourceFileExt(), QStringLiteral(".kvs"));
}

} // namespace
