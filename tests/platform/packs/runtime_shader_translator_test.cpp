// The shader dialect's translation to GLSL: golden outputs of whole shaders
// (tests/fixtures/shaders, compiled under Mesa by the GL tests), the
// uniform table the builder checks against, and the errors with their lines.

#include "platform/packs/runtime_shader_translator.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace kv;

namespace {

// An unreadable file gives an empty string and no failure of its own; a golden that is absent then
// shows up as a difference in the comparison.
QString ReadShaderFixture(const QString& name) {
    QFile file(test::SourcePath(QStringLiteral("tests/fixtures/shaders/") + name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// KV_UPDATE_GOLDENS=1 rewrites the .glsl files from the translator's output.
TEST(RuntimeShaderTranslator, TranslatesTheGoldenShadersAsRecorded) {
    const QDir folder(test::SourcePath(QStringLiteral("tests/fixtures/shaders")));
    const QStringList sources = folder.entryList({QStringLiteral("*.sksl")}, QDir::Files, QDir::Name);
    // Without this a wrong or empty folder would let the loop run zero times and the test pass.
    ASSERT_GE(sources.size(), 2);
    for (const QString& source : sources) {
        // Adds the file's name to each failure inside the loop, as the checks below do not name it
        // themselves.
        SCOPED_TRACE(source.toStdString());
        const TSkShaderTranslation t = TranslateRuntimeShader(ReadShaderFixture(source));
        ASSERT_TRUE(t.Ok) << t.Error.toStdString();
        const QString golden = QString(source).replace(QStringLiteral(".sksl"), QStringLiteral(".glsl"));
        // The new golden is written before the comparison, and only after the translation has
        // succeeded. The file object closes at the end of this block, which flushes it, so the
        // read below already sees the new text.
        if (qEnvironmentVariableIsSet("KV_UPDATE_GOLDENS")) {
            QFile out(folder.filePath(golden));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(t.Glsl.toUtf8());
        }
        EXPECT_EQ(t.Glsl.toStdString(), ReadShaderFixture(golden).toStdString());
        // The user's lines keep their numbers after the directive.
        const QStringList in = ReadShaderFixture(source).split(u'\n');
        const QStringList out = t.Glsl.split(u'\n');
        const qsizetype first = out.indexOf(QStringLiteral("#line 1")) + 1;
        ASSERT_GT(first, 0);
        for (qsizetype i = 0; i < in.size(); ++i) {
            if (in[i].contains(QStringLiteral("return"))) {
                EXPECT_TRUE(out[first + i].contains(QStringLiteral("return")));
            }
        }
    }
}

TEST(RuntimeShaderTranslator, RecordsEveryUniformWithItsSizeAndTheChildren) {
    const TSkShaderTranslation t = TranslateRuntimeShader(ReadShaderFixture(QStringLiteral("uniforms_and_helpers.sksl")));
    ASSERT_TRUE(t.Ok) << t.Error.toStdString();
    struct TRow {
        const char* Name;
        TSkUniformKind Kind;
        int Size;
    };
    // Rows stand in the order in which the table must list the uniforms, since the loop below
    // compares by index. Sizes are 4 bytes per component without padding: 8 for two, 12 for three,
    // 36 for the nine of "turn".
    const TRow expected[] = {
        {"iResolution", TSkUniformKind::Float, 8},
        {"iTime", TSkUniformKind::Float, 4},
        {"iFrame", TSkUniformKind::Int, 4},
        {"iMouse", TSkUniformKind::Float, 12},
        {"tint", TSkUniformKind::Float, 16}, // two names in one declaration
        {"shade", TSkUniformKind::Float, 16},
        {"weights", TSkUniformKind::Float, 12}, // an array of three
        {"turn", TSkUniformKind::Float, 36},
        {"cells", TSkUniformKind::Int, 8},
    };
    // Fatal on purpose: the loop runs over the translator's table and indexes expected with the
    // same number, so a longer table would read past its end.
    ASSERT_EQ(t.Uniforms.size(), std::size(expected));
    for (std::size_t i = 0; i < t.Uniforms.size(); ++i) {
        EXPECT_EQ(t.Uniforms[i].Name.toStdString(), expected[i].Name);
        EXPECT_EQ(t.Uniforms[i].Kind, expected[i].Kind) << expected[i].Name;
        EXPECT_EQ(t.Uniforms[i].SizeInBytes(), expected[i].Size) << expected[i].Name;
    }
    EXPECT_TRUE(t.Children.isEmpty());
    const TSkShaderTranslation c = TranslateRuntimeShader(ReadShaderFixture(QStringLiteral("child_reads.sksl")));
    ASSERT_TRUE(c.Ok) << c.Error.toStdString();
    // Children are kept in a list of their own, and their order is part of what is compared.
    EXPECT_EQ(c.Children, (QStringList{QStringLiteral("iChannel0"), QStringLiteral("iChannel1")}));
    ASSERT_EQ(c.Uniforms.size(), 1u) << "children are not uniforms of the table";
}

TEST(RuntimeShaderTranslator, RefusesWhatItCannotTranslateNamingTheLine) {
    struct TCase {
        const char* Why;
        const char* Source;
        const char* Error;
    };
    const TCase cases[] = {
        {"no entry point", "uniform float a;\nhalf4 f(float2 p) { return half4(a); }\n",
         "line 1: there is no 'half4 main(float2 coords)'"},
        {"main of another shape", "\nfloat main(float2 p) { return 1.0; }\n",
         "line 2: main must be 'half4 main(float2 coords)'"},
        {"a brace left open", "half4 main(float2 p) {\n  if (p.x > 1) {\n    return half4(1);\n}\n",
         "line 1: '{' is never closed"},
        {"a closing brace too many", "half4 main(float2 p) { return half4(1); }\n}\n", "line 2: unexpected '}'"},
        {"a child read as a value", "uniform shader s;\nhalf4 main(float2 p) {\n  return half4(s);\n}\n",
         "line 3: the child shader 's' is read only with s.eval(coords)"},
        {"a uniform of a type no builder sets", "uniform bool on;\nhalf4 main(float2 p) { return half4(1); }\n",
         "line 1: a uniform cannot be of type 'bool'"},
        {"an array without a length", "uniform float w[];\nhalf4 main(float2 p) { return half4(1); }\n",
         "line 1: the array 'w' needs a positive length"},
        {"one name twice", "uniform float a;\n\nuniform float2 a;\nhalf4 main(float2 p) { return half4(1); }\n",
         "line 3: 'a' is declared twice"},
        {"our own names", "half4 main(float2 p) { float kvrt_x = 1.0; return half4(kvrt_x); }\n",
         "line 1: 'kvrt_x' is a reserved name"},
        {"a directive", "#define ONE 1.0\nhalf4 main(float2 p) { return half4(ONE); }\n",
         "line 1: preprocessor directives are not supported"},
        {"a comment left open", "half4 main(float2 p) { return half4(1); }\n/* to be\ncontinued\n",
         "line 2: the comment is never closed"},
    };
    for (const TCase& c : cases) {
        const TSkShaderTranslation t = TranslateRuntimeShader(QString::fromUtf8(c.Source));
        // Both checks are non-fatal and carry the case's reason, so one run shows every case that
        // differs.
        EXPECT_FALSE(t.Ok) << c.Why;
        EXPECT_EQ(t.Error.toStdString(), c.Error) << c.Why;
    }
}

TEST(RuntimeShaderTranslator, WritesTheCompilersPositionsAsLines) {
    // In "0:3(12):" the 3 is the line and the 12 the column. Only the line is kept, and the
    // newline at the end of the log goes.
    EXPECT_EQ(ReadableShaderLog(QStringLiteral("0:3(12): error: `x' undeclared\n0:7(1): error: syntax error\n"))
                  .toStdString(),
              "line 3: error: `x' undeclared\nline 7: error: syntax error");
}
