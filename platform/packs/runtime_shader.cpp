/*
 * Compiles run-time shader text into an OpenGL program and renders it off screen, into images that
 * can be read back or painted on a canvas. MakeForShader translates and links the text, the
 * builder collects uniform values and child images checked against the effect's declarations, and
 * the shader it makes draws into a frame buffer taken from the shared TSkGLContext. GL work is
 * done inside a TScope of that context. Uniforms, their locations and their values share one
 * index, and so do children and theirs; adding to one list without the others breaks the match.
 */
#include "platform/packs/runtime_shader.h"

#include "platform/packs/runtime_shader_context.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QPainter>

#include <cmath>

namespace kv {

namespace {

// One triangle that covers the whole target.
constexpr const char* kSkFullTargetVertexShader =
    "#version 330 core\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

// Largest side of a rendered picture: a guard against sizes no GL takes.
constexpr int kSkMaxTargetSide = 8192;

unsigned SkInternalFormat(TSkColorType type) {
    return type == TSkColorType::RGBAF16 ? GL_RGBA16F : GL_RGBA8;
}

TSkGLContext& SkReadyContext() {
    // Turns a context that could not be set up into an exception carrying its reason, before a GL
    // call is made.
    TSkGLContext& context = TSkGLContext::Instance();
    if (!context.Ready()) throw ESkRuntimeShaderError(context.Problem());
    return context;
}

// Sends one uniform to the program bound at the moment. The index picks the same entry in Ints or
// Floats as in the effect's uniform list; the entry of the other kind is empty.
void SkSetUniform(QOpenGLExtraFunctions* gl, int location, const TSkUniformInfo& info, const TSkUniformValues& values,
                  std::size_t index) {
    const int count = info.Elements();
    if (info.Kind == TSkUniformKind::Int) {
        const int* v = values.Ints[index].data();
        switch (info.Components) {
        case 1: gl->glUniform1iv(location, count, v); break;
        case 2: gl->glUniform2iv(location, count, v); break;
        case 3: gl->glUniform3iv(location, count, v); break;
        default: gl->glUniform4iv(location, count, v); break;
        }
        return;
    }
    const float* v = values.Floats[index].data();
    if (info.MatrixColumns > 0) {
        const int rows = info.Components / info.MatrixColumns;
        // The key is columns then rows, the order GL uses in its names: 6 components in 2 columns
        // make 3 rows, key 23, glUniformMatrix2x3fv. The values are passed column by column, as
        // GL_FALSE asks for no transposing.
        switch (info.MatrixColumns * 10 + rows) {
        case 22: gl->glUniformMatrix2fv(location, count, GL_FALSE, v); break;
        case 23: gl->glUniformMatrix2x3fv(location, count, GL_FALSE, v); break;
        case 24: gl->glUniformMatrix2x4fv(location, count, GL_FALSE, v); break;
        case 32: gl->glUniformMatrix3x2fv(location, count, GL_FALSE, v); break;
        case 33: gl->glUniformMatrix3fv(location, count, GL_FALSE, v); break;
        case 34: gl->glUniformMatrix3x4fv(location, count, GL_FALSE, v); break;
        case 42: gl->glUniformMatrix4x2fv(location, count, GL_FALSE, v); break;
        case 43: gl->glUniformMatrix4x3fv(location, count, GL_FALSE, v); break;
        default: gl->glUniformMatrix4fv(location, count, GL_FALSE, v); break;
        }
        return;
    }
    switch (info.Components) {
    case 1: gl->glUniform1fv(location, count, v); break;
    case 2: gl->glUniform2fv(location, count, v); break;
    case 3: gl->glUniform3fv(location, count, v); break;
    default: gl->glUniform4fv(location, count, v); break;
    }
}

// Adds an entry to both vectors for every uniform, empty in the kind that does not apply, so that
// one index serves both. An array of two 3-component floats gets 6 floats and no ints.
TSkUniformValues SkZeroValues(const std::vector<TSkUniformInfo>& uniforms) {
    TSkUniformValues values;
    for (const TSkUniformInfo& u : uniforms) {
        const std::size_t slotCount = std::size_t(u.Components * u.Elements());
        values.Floats.emplace_back(u.Kind == TSkUniformKind::Float ? slotCount : 0, 0.0f);
        values.Ints.emplace_back(u.Kind == TSkUniformKind::Int ? slotCount : 0, 0);
    }
    return values;
}

} // namespace

// ------------------------------------------------------------ effect

std::shared_ptr<TSkRuntimeEffect> TSkRuntimeEffect::MakeForShader(const QString& ASkSL, QString* AErrorText) {
    auto fail = [AErrorText](const QString& why) {
        if (AErrorText) *AErrorText = why;
        return std::shared_ptr<TSkRuntimeEffect>();
    };
    // Translated before the context is looked at, so faulty text is reported as such even where GL
    // is not available.
    TSkShaderTranslation translation = TranslateRuntimeShader(ASkSL);
    if (!translation.Ok) return fail(translation.Error);
    TSkGLContext& context = TSkGLContext::Instance();
    if (!context.Ready()) return fail(context.Problem());
    // Declared before the effect, so that on a failing return the half-built program is freed
    // while the scope still stands.
    TSkGLContext::TScope scope(context);
    std::shared_ptr<TSkRuntimeEffect> effect(new TSkRuntimeEffect());
    effect->FProgram = std::make_unique<QOpenGLShaderProgram>();
    QOpenGLShaderProgram& program = *effect->FProgram;
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, kSkFullTargetVertexShader))
        return fail(ReadableShaderLog(program.log()));
    if (!program.addShaderFromSourceCode(QOpenGLShader::Fragment, translation.Glsl) || !program.link())
        return fail(ReadableShaderLog(program.log()));
    // A uniform the linker dropped as unused has location -1. It is stored all the same to keep
    // the indexes in step, and RenderInto passes over it.
    for (const TSkUniformInfo& u : translation.Uniforms)
        effect->FUniformLocations.push_back(program.uniformLocation(u.Name));
    // Each child has two uniforms: its sampler and a flag that tells the shader whether a picture
    // is bound to it.
    for (const QString& child : translation.Children) {
        effect->FChildLocations.push_back(program.uniformLocation(child));
        effect->FBoundLocations.push_back(program.uniformLocation(QStringLiteral("kvrt_bound_") + child));
    }
    effect->FOriginLocation = program.uniformLocation("kvrt_origin");
    // Moved only now, since the loops above still read its uniforms and children.
    effect->FTranslation = std::move(translation);
    if (AErrorText) AErrorText->clear();
    return effect;
}

TSkRuntimeEffect::~TSkRuntimeEffect() {
    if (!FProgram) return;
    TSkGLContext::TScope scope(TSkGLContext::Instance());
    // Reset by hand inside the scope: left to the member's own destruction, the program would be
    // deleted after the scope had ended.
    FProgram.reset();
}

int TSkRuntimeEffect::UniformIndex(const QString& AName) const {
    for (std::size_t i = 0; i < FTranslation.Uniforms.size(); ++i)
        if (FTranslation.Uniforms[i].Name == AName) return int(i);
    return -1;
}

// ------------------------------------------------------------ image

TSkImage::~TSkImage() {
    // An image whose rendering failed before it got a target has nothing to hand back.
    if (!FTarget) return;
    TSkGLContext& context = TSkGLContext::Instance();
    TSkGLContext::TScope scope(context);
    context.GiveBack(std::move(FTarget));
}

// The tile modes and sampling options are ignored. The image must be held by a shared pointer, as
// RenderImage makes it, and the shader then keeps it alive.
ISkShader TSkImage::MakeRawShader(TSkTileMode, TSkTileMode, const TSkSamplingOptions&) const {
    return TSkShader::MakeImageShader(shared_from_this());
}

unsigned TSkImage::Texture() const {
    return FTarget ? FTarget->texture() : 0;
}

std::vector<float> TSkImage::ReadPixels() const {
    // Four floats per pixel, so a 2 x 3 image gives 24; an image without a target reads as zeros.
    std::vector<float> pixels(std::size_t(FInfo.Width) * std::size_t(FInfo.Height) * 4, 0.0f);
    if (!FTarget) return pixels;
    TSkGLContext& context = SkReadyContext();
    TSkGLContext::TScope scope(context);
    FTarget->bind();
    QOpenGLExtraFunctions* gl = context.Gl();
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, FInfo.Width, FInfo.Height, GL_RGBA, GL_FLOAT, pixels.data());
    FTarget->release();
    return pixels;
}

// ------------------------------------------------------------ shader

ISkShader TSkShader::MakeImageShader(std::shared_ptr<const TSkImage> AImage) {
    auto shader = std::make_shared<TSkShader>();
    shader->FImage = std::move(AImage);
    return shader;
}

ISkShader TSkShader::MakeEffectShader(std::shared_ptr<TSkRuntimeEffect> AEffect, TSkUniformValues AValues,
                                      std::vector<ISkShader> AChildren) {
    auto shader = std::make_shared<TSkShader>();
    shader->FEffect = std::move(AEffect);
    shader->FValues = std::move(AValues);
    shader->FChildren = std::move(AChildren);
    return shader;
}

// Draws the effect over the whole target. The caller must have opened a scope on a ready context,
// and the shader must have an effect, as neither is checked here.
void TSkShader::RenderInto(QOpenGLFramebufferObject& target, TPointF origin) const {
    TSkGLContext& context = TSkGLContext::Instance();
    QOpenGLExtraFunctions* gl = context.Gl();
    QOpenGLShaderProgram& program = *FEffect->FProgram;
    target.bind();
    // Bound before the uniforms are set, because the glUniform calls act on the current program.
    program.bind();
    const auto& uniforms = FEffect->Uniforms();
    for (std::size_t i = 0; i < uniforms.size(); ++i)
        if (FEffect->FUniformLocations[i] >= 0)
            SkSetUniform(gl, FEffect->FUniformLocations[i], uniforms[i], FValues, i);
    for (std::size_t i = 0; i < FChildren.size(); ++i) {
        // Child i uses texture unit i. A child left unset gets texture 0 and a flag of 0 instead
        // of a stale picture from an earlier draw.
        const TSkImage* image = FChildren[i] ? FChildren[i]->Image() : nullptr;
        gl->glActiveTexture(GL_TEXTURE0 + GLenum(i));
        gl->glBindTexture(GL_TEXTURE_2D, image ? image->Texture() : 0);
        if (FEffect->FChildLocations[i] >= 0) gl->glUniform1i(FEffect->FChildLocations[i], int(i));
        if (FEffect->FBoundLocations[i] >= 0) gl->glUniform1i(FEffect->FBoundLocations[i], image ? 1 : 0);
    }
    if (FEffect->FOriginLocation >= 0) gl->glUniform2f(FEffect->FOriginLocation, origin.X, origin.Y);
    gl->glViewport(0, 0, target.width(), target.height());
    // With blending off the shader's output, alpha included, replaces what the target held instead
    // of mixing with it.
    gl->glDisable(GL_BLEND);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // The core profile draws nothing without a vertex array, even though this shader reads no
    // attributes.
    context.BindVertexArray();
    // The vertex numbers 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), a triangle whose inside
    // covers the whole -1 to 1 square.
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    // The children's textures are unbound again, so that none is still bound for reading when it
    // is later drawn into.
    for (std::size_t i = 0; i < FChildren.size(); ++i) {
        gl->glActiveTexture(GL_TEXTURE0 + GLenum(i));
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl->glActiveTexture(GL_TEXTURE0);
    program.release();
    target.release();
}

ISkImage TSkShader::RenderImage(const TSkImageInfo& AInfo, TPointF AOrigin) const {
    if (!FEffect) throw ESkRuntimeShaderError(QStringLiteral("Only a run-time effect renders an image"));
    // A side of 8192 still passes, 8193 does not; zero and negative sides are refused too.
    if (AInfo.Width <= 0 || AInfo.Height <= 0 || AInfo.Width > kSkMaxTargetSide || AInfo.Height > kSkMaxTargetSide)
        throw ESkRuntimeShaderError(QStringLiteral("An image of %1 x %2 cannot be made").arg(AInfo.Width).arg(AInfo.Height));
    TSkGLContext& context = SkReadyContext();
    TSkGLContext::TScope scope(context);
    ISkImage image(new TSkImage());
    image->FInfo = AInfo;
    // From here the image owns the target, and its destructor hands it back even when a later step
    // throws.
    image->FTarget = context.TakeTarget(QSize(AInfo.Width, AInfo.Height), SkInternalFormat(AInfo.ColorType));
    if (!image->FTarget->isValid()) throw ESkRuntimeShaderError(QStringLiteral("The frame buffer cannot be made"));
    RenderInto(*image->FTarget, AOrigin);
    return image;
}

QImage TSkShader::RenderPicture(const TRectF& ARect) const {
    // Rounded up so that the picture covers a fractional rectangle: 10.2 x 4 becomes 11 x 4.
    const int width = int(std::ceil(ARect.Width()));
    const int height = int(std::ceil(ARect.Height()));
    if (width <= 0 || height <= 0) return {};
    TSkImageInfo info;
    info.Width = width;
    info.Height = height;
    // The rectangle's corner goes along as the origin, so the shader can work in canvas
    // coordinates rather than from the picture's own corner.
    ISkImage image = RenderImage(info, ARect.TopLeft());
    TSkGLContext& context = TSkGLContext::Instance();
    TSkGLContext::TScope scope(context);
    // The shader's colours are taken as already multiplied by alpha. At 4 bytes a pixel the rows
    // have no padding, which matches the pack alignment of 4, so GL can write straight into the
    // bits. Nothing is flipped: GL's row 0 becomes the picture's top row.
    QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
    image->FTarget->bind();
    context.Gl()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    context.Gl()->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    image->FTarget->release();
    return picture;
}

// ------------------------------------------------------------ builder

TSkRuntimeShaderBuilder::TSkRuntimeShaderBuilder(std::shared_ptr<TSkRuntimeEffect> AEffect)
    : FEffect(std::move(AEffect)) {
    if (!FEffect) throw ESkRuntimeShaderError(QStringLiteral("A shader builder needs an effect"));
    // Every uniform starts at zero with its full size, so one that is never set renders as zero
    // and the setters only overwrite.
    FValues = SkZeroValues(FEffect->Uniforms());
    FChildren.resize(std::size_t(FEffect->Children().size()));
}

TSkRuntimeShaderBuilder::~TSkRuntimeShaderBuilder() = default;

// Finds a uniform and insists on its exact size, which keeps the setters from writing past its
// values. Two floats for a 3-component uniform are 8 bytes against 12 and raise an error.
int TSkRuntimeShaderBuilder::Declared(const QString& AName, int ASize) const {
    const int index = FEffect->UniformIndex(AName);
    if (index < 0) throw ESkRuntimeShaderError(QStringLiteral("The effect declares no uniform \"%1\"").arg(AName));
    const TSkUniformInfo& info = FEffect->Uniforms()[std::size_t(index)];
    if (info.SizeInBytes() != ASize)
        throw ESkRuntimeShaderError(QStringLiteral("The uniform \"%1\" (%2) has %3 bytes, not %4")
                                        .arg(AName, info.TypeName)
                                        .arg(info.SizeInBytes())
                                        .arg(ASize));
    return index;
}

void TSkRuntimeShaderBuilder::SetUniform(const QString& AName, const float* AValues, int ACount) {
    // Floats and ints both take 4 bytes, so the count alone gives the size; a negative count is
    // checked as 0 bytes.
    const std::size_t index = std::size_t(Declared(AName, 4 * std::max(0, ACount)));
    // For an int uniform the fraction is cut off: 2.9 is stored as 2.
    if (FEffect->Uniforms()[index].Kind == TSkUniformKind::Int)
        for (int i = 0; i < ACount; ++i) FValues.Ints[index][std::size_t(i)] = int(AValues[i]);
    else
        std::copy(AValues, AValues + ACount, FValues.Floats[index].begin());
}

void TSkRuntimeShaderBuilder::SetUniform(const QString& AName, float AValue) {
    SetUniform(AName, &AValue, 1);
}

void TSkRuntimeShaderBuilder::SetUniform(const QString& AName, const TPointF& AValue) {
    const float pair[2] = {AValue.X, AValue.Y};
    SetUniform(AName, pair, 2);
}

void TSkRuntimeShaderBuilder::SetUniform(const QString& AName, int AValue) {
    const std::size_t index = std::size_t(Declared(AName, 4));
    // The declared kind decides where the number goes, so an int may also set a single float
    // uniform.
    if (FEffect->Uniforms()[index].Kind == TSkUniformKind::Int)
        FValues.Ints[index][0] = AValue;
    else
        FValues.Floats[index][0] = float(AValue);
}

void TSkRuntimeShaderBuilder::SetChild(const QString& AName, ISkShader AShader) {
    const int index = FEffect->ChildIndex(AName);
    if (index < 0) throw ESkRuntimeShaderError(QStringLiteral("The effect declares no child \"%1\"").arg(AName));
    // Rendering binds children as textures, so another effect cannot be a child. A null shader is
    // accepted and leaves the child unbound.
    if (AShader && !AShader->Image())
        throw ESkRuntimeShaderError(QStringLiteral("The child \"%1\" must be an image shader").arg(AName));
    FChildren[std::size_t(index)] = std::move(AShader);
}

ISkImage TSkRuntimeShaderBuilder::MakeImage(const TSkImageInfo& AInfo, bool) const {
    return MakeShader()->RenderImage(AInfo);
}

ISkShader TSkRuntimeShaderBuilder::MakeShader() const {
    // The values and children are copied, so later changes to the builder do not reach a shader
    // already made; the effect itself is shared.
    return TSkShader::MakeEffectShader(FEffect, FValues, FChildren);
}

// ------------------------------------------------------------ drawing

void SkDrawRect(TCanvas* ACanvas, const TRectF& ARect, const TSkPaint& APaint) {
    // With no painter, no shader or an empty rectangle there is nothing to draw, and that is not
    // an error.
    if (!ACanvas || !ACanvas->Painter() || !APaint.Shader() || ARect.IsEmpty()) return;
    if (!APaint.Shader()->IsEffect())
        throw ESkRuntimeShaderError(QStringLiteral("Only a run-time effect paints a rectangle"));
    const QImage picture = APaint.Shader()->RenderPicture(ARect);
    QPainter* painter = ACanvas->Painter();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Drawn at the picture's own rounded-up size, not the rectangle's: a width of 10.2 paints 11
    // units, which avoids rescaling the pixels.
    painter->drawImage(QRectF(ARect.Left, ARect.Top, picture.width(), picture.height()), picture);
    painter->restore();
}

// The class is reflected without members of its own; the cast only quiets the unused parameter.
KV_REFLECT(TSkRuntimeShaderBuilder) {
    (void)c;
}

} // namespace kv
