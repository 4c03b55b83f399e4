// The run-time shaders on Mesa's OpenGL: the golden shaders compile, the
// builder's checks, a feedback image that keeps values above 1, the
// top-left origin, children that are not bound, and a rectangle composited
// onto a canvas.

#include "platform/packs/runtime_shader.h"
#include "platform/packs/runtime_shader_context.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "tests/support/gl_display.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace kv;

namespace {

// The check here is an EXPECT because gtest's ASSERT macros return without a value and so need a
// void function. A refused source therefore comes back as null, and each caller asserts the effect
// before building on it.
std::shared_ptr<TSkRuntimeEffect> MakeGlEffect(const char* source) {
    QString error;
    auto effect = TSkRuntimeEffect::MakeForShader(QString::fromUtf8(source), &error);
    EXPECT_TRUE(effect) << error.toStdString();
    return effect;
}

// Half floats keep values above 1 and fractions such as 13.5 exactly, so the tests can compare
// pixels with EXPECT_EQ. An 8-bit format would cut them to 0..1 in steps of 1/255.
TSkImageInfo HalfFloatInfo(int w, int h) {
    TSkImageInfo info;
    info.Width = w;
    info.Height = h;
    info.ColorType = TSkColorType::RGBAF16;
    return info;
}

// Red, green, blue, alpha of one pixel of an image.
std::array<float, 4> PixelOf(const TSkImage& image, int x, int y) {
    const std::vector<float> all = image.ReadPixels();
    // Pixels lie row by row from the top, four floats each: (5, 7) in an image 14 wide starts at
    // (7 * 14 + 5) * 4 = 412. Nothing checks the range, so x and y must lie inside the image.
    const std::size_t at = (std::size_t(y) * std::size_t(image.Width()) + std::size_t(x)) * 4;
    return {all[at], all[at + 1], all[at + 2], all[at + 3]};
}

class RuntimeShaderGl : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on without
    // a context. A machine without OpenGL fails these tests rather than skipping them.
    void SetUp() override {
        if (!TSkGLContext::Instance().Ready())
            GTEST_FAIL() << "no OpenGL: " << TSkGLContext::Instance().Problem().toStdString();
    }
};

} // namespace

TEST_F(RuntimeShaderGl, CompilesTheGoldenShaders) {
    const QDir folder(test::SourcePath(QStringLiteral("tests/fixtures/shaders")));
    for (const QString& name : folder.entryList({QStringLiteral("*.sksl")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        // An unreadable file ends the test, while a refused shader is only recorded, so one run
        // reports every shader that does not compile.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        EXPECT_TRUE(TSkRuntimeEffect::MakeForShader(QString::fromUtf8(file.readAll()), &error))
            << name.toStdString() << ": " << error.toStdString();
    }
}

TEST_F(RuntimeShaderGl, GivesNoEffectForTextTheCompilerRefusesAndNamesTheLine) {
    QString error;
    // The third line uses a name that is declared nowhere. The error must count lines as the
    // author of the shader does, not by their place in the generated GLSL.
    EXPECT_FALSE(TSkRuntimeEffect::MakeForShader(
        QStringLiteral("uniform float a;\nhalf4 main(float2 p) {\n  return half4(a) + missing;\n}\n"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("line 3:"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << error.toStdString();
}

TEST_F(RuntimeShaderGl, BuilderRefusesUndeclaredNamesAndOtherSizesEvenForUnusedUniforms) {
    // GL drops "unused" from the program; the effect still declares it.
    auto effect = MakeGlEffect("uniform float2 unused;\nuniform float3 m;\nuniform shader c;\n"
                               "half4 main(float2 p) { return half4(m, 1); }\n");
    ASSERT_TRUE(effect);
    TSkRuntimeShaderBuilder builder(effect);
    // A size is judged by its bytes: a point is two floats, 8 bytes, which is what float2 takes.
    EXPECT_NO_THROW(builder.SetUniform(QStringLiteral("unused"), TPointF(1, 2)));
    const float three[3] = {1, 2, 3};
    EXPECT_NO_THROW(builder.SetUniform(QStringLiteral("m"), three, 3));
    // One float is 4 bytes against the 8 declared, and below a point is 8 against 12. The iMouse
    // call has a plausible size but a name this effect does not declare.
    EXPECT_THROW(builder.SetUniform(QStringLiteral("unused"), 1.0f), ESkRuntimeShaderError);
    EXPECT_THROW(builder.SetUniform(QStringLiteral("m"), TPointF(1, 2)), ESkRuntimeShaderError);
    EXPECT_THROW(builder.SetUniform(QStringLiteral("iMouse"), three, 3), ESkRuntimeShaderError);
    EXPECT_THROW(builder.SetChild(QStringLiteral("iChannel0"), nullptr), ESkRuntimeShaderError);
    // Null is accepted for a declared child and leaves it unbound; the iChannel0 call above fails
    // for its name.
    EXPECT_NO_THROW(builder.SetChild(QStringLiteral("c"), nullptr));
    // EXPECT_THROW cannot look into the exception, so the message is read here: float3 is 3 * 4 =
    // 12 bytes and the single float is 4.
    try {
        builder.SetUniform(QStringLiteral("m"), 1.0f);
    } catch (const ESkRuntimeShaderError& e) {
        EXPECT_EQ(e.Message().toStdString(), "The uniform \"m\" (float3) has 12 bytes, not 4");
    }
}

TEST_F(RuntimeShaderGl, FeedsAnImageBackToItselfKeepingValuesAboveOne) {
    // An unbound child reads transparent black, so frame one holds 1.
    auto effect = MakeGlEffect("uniform shader iChannel0;\n"
                               "half4 main(float2 p) { return iChannel0.eval(p) + half4(1, 0, 0, 0); }\n");
    ASSERT_TRUE(effect);
    TSkRuntimeShaderBuilder builder(effect);
    // Starts null, so the first pass runs with the child unbound. Each pass then reads the image
    // of the pass before and adds 1 to red: 0 + 1, 1 + 1, 2 + 1.
    ISkShader last;
    for (float expected : {1.0f, 2.0f, 3.0f}) {
        builder.SetChild(QStringLiteral("iChannel0"), last);
        ISkImage image = builder.MakeImage(HalfFloatInfo(14, 14));
        EXPECT_EQ(PixelOf(*image, 5, 7)[0], expected);
        // The last pixel of the last row shows that the feedback covers the whole image and not
        // just its inside.
        EXPECT_EQ(PixelOf(*image, 13, 13)[0], expected);
        // Red grows while alpha stays 0, which is no valid premultiplied colour. The raw shader
        // hands the stored numbers on as they are, and the sum depends on that.
        last = image->MakeRawShader();
    }
}

TEST_F(RuntimeShaderGl, PixelCentresCountFromTheTopLeftAndChildrenClampAtTheEdges) {
    auto coords = MakeGlEffect("half4 main(float2 p) { return half4(p, 0, 1); }\n");
    ASSERT_TRUE(coords);
    ISkImage grid = TSkRuntimeShaderBuilder(coords).MakeImage(HalfFloatInfo(14, 14));
    // Pixel 2 has its centre at 2.5 and the top row at 0.5. Counted from the bottom, as GL does by
    // itself, the top row would read 13.5.
    EXPECT_EQ(PixelOf(*grid, 2, 0), (std::array<float, 4>{2.5f, 0.5f, 0, 1}));
    EXPECT_EQ(PixelOf(*grid, 0, 13), (std::array<float, 4>{0.5f, 13.5f, 0, 1}));
    auto reader = MakeGlEffect("uniform shader c;\nuniform float2 at;\n"
                               "half4 main(float2 p) { return c.eval(at); }\n");
    ASSERT_TRUE(reader);
    TSkRuntimeShaderBuilder builder(reader);
    builder.SetChild(QStringLiteral("c"), grid->MakeRawShader());
    // The point lies right of and above the 14 x 14 image, so the read clamps to column 13, row 0,
    // whose stored value is (13.5, 0.5).
    builder.SetUniform(QStringLiteral("at"), TPointF(40, -3));
    EXPECT_EQ(PixelOf(*builder.MakeImage(HalfFloatInfo(1, 1)), 0, 0), (std::array<float, 4>{13.5f, 0.5f, 0, 1}));
}

TEST_F(RuntimeShaderGl, WritesTheIntegerSetterAsTheDeclaredKind) {
    auto effect = MakeGlEffect("uniform int i;\nuniform float f;\n"
                               "half4 main(float2 p) { return half4(float(i / 2), f / 2.0, 0, 1); }\n");
    ASSERT_TRUE(effect);
    TSkRuntimeShaderBuilder builder(effect);
    builder.SetUniform(QStringLiteral("i"), 3);
    // The same int argument goes to a float uniform. It has to be converted to 3.0, since the bit
    // pattern of the integer 3 read as a float is almost 0.
    builder.SetUniform(QStringLiteral("f"), 3);
    // Integer division for the int, a float half for the float.
    EXPECT_EQ(PixelOf(*builder.MakeImage(HalfFloatInfo(1, 1)), 0, 0), (std::array<float, 4>{1, 1.5f, 0, 1}));
}

TEST_F(RuntimeShaderGl, PaintsARectangleOverTheCanvasPremultiplied) {
    // Half-transparent red (premultiplied) over opaque blue, on the right
    // half only: coordinates are the canvas's, so the origin counts.
    auto effect = MakeGlEffect("half4 main(float2 p) { return p.x >= 10.0 ? half4(0.5, 0, 0, 0.5) : half4(0); }\n");
    ASSERT_TRUE(effect);
    TBitmap bitmap(20, 10);
    bitmap.Clear(TAlphaColors::Blue);
    TSkPaint paint;
    paint.SetShader(TSkRuntimeShaderBuilder(effect).MakeShader());
    ASSERT_TRUE(bitmap.Canvas()->BeginScene());
    SkDrawRect(bitmap.Canvas(), TRectF(4, 0, 20, 10), paint);
    bitmap.Canvas()->EndScene();
    EXPECT_EQ(bitmap.Pixel(2, 5), TAlphaColors::Blue) << "outside the rectangle";
    EXPECT_EQ(bitmap.Pixel(6, 5), TAlphaColors::Blue) << "transparent part";
    // Source over destination with premultiplied colour: red is 0.5 + 0 * 0.5, about 128, and blue
    // is 0 + 1 * 0.5, about 127. Multiplying the red by its alpha once more would give about 64.
    // The tolerance of 2 leaves room for rounding.
    const TAlphaColor mixed = bitmap.Pixel(15, 5);
    EXPECT_NEAR(RedOf(mixed), 128, 2);
    EXPECT_NEAR(BlueOf(mixed), 127, 2);
    EXPECT_EQ(AlphaOf(mixed), 255);
}
