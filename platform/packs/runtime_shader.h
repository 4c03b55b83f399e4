#pragma once
// The canvas pack's run-time shaders: an effect made from shader text (see
// runtime_shader_translator.h for the dialect), a builder that sets the
// effect's uniforms and children by name, images a builder renders, raw
// image shaders that children read, and painting a rectangle of a canvas
// with a builder's shader. They run on OpenGL (runtime_shader_context.h):
// an image is a frame buffer, a drawn rectangle is rendered offscreen,
// read back and composited onto the canvas, premultiplied.
//
// A uniform set by a name the effect does not declare, or with another
// size than the declared one, raises ESkRuntimeShaderError; so does a
// child that is not declared. Uniforms never set read as zero; a child
// never set reads transparent black.

#include "platform/packs/runtime_shader_translator.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"
#include "platform/ui/geometry.h"

#include <QImage>
#include <memory>
#include <vector>

class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;

namespace kv {

class TCanvas;

KV_EXCEPTION_CLASS(ESkRuntimeShaderError, Exception, "The run-time shader failed")

enum class TSkColorType : std::uint8_t { RGBA8888, RGBAF16 };
enum class TSkAlphaType : std::uint8_t { Premul };
enum class TSkFilterMode : std::uint8_t { Nearest };
enum class TSkMipmapMode : std::uint8_t { None };
enum class TSkTileMode : std::uint8_t { Clamp };

struct TSkImageInfo {
    int Width = 0;
    int Height = 0;
    TSkColorType ColorType = TSkColorType::RGBA8888;
    TSkAlphaType AlphaType = TSkAlphaType::Premul;
};

struct TSkSamplingOptions {
    TSkFilterMode Filter = TSkFilterMode::Nearest;
    TSkMipmapMode Mipmap = TSkMipmapMode::None;
};

class TSkImage;
class TSkShader;
using ISkImage = std::shared_ptr<TSkImage>;
using ISkShader = std::shared_ptr<const TSkShader>;

class TSkRuntimeEffect {
public:
    // The effect, or nil when the text does not translate or compile or
    // there is no OpenGL; AErrorText then says which ("line N: ...").
    static std::shared_ptr<TSkRuntimeEffect> MakeForShader(const QString& ASkSL, QString* AErrorText = nullptr);
    ~TSkRuntimeEffect();
    TSkRuntimeEffect(const TSkRuntimeEffect&) = delete;
    TSkRuntimeEffect& operator=(const TSkRuntimeEffect&) = delete;

    const std::vector<TSkUniformInfo>& Uniforms() const { return FTranslation.Uniforms; }
    const QStringList& Children() const { return FTranslation.Children; }
    // -1 when not declared.
    int UniformIndex(const QString& AName) const;
    int ChildIndex(const QString& AName) const { return int(FTranslation.Children.indexOf(AName)); }

private:
    friend class TSkShader;
    TSkRuntimeEffect() = default;
    TSkShaderTranslation FTranslation;
    std::unique_ptr<QOpenGLShaderProgram> FProgram;
    std::vector<int> FUniformLocations; // -1 for those GL dropped
    std::vector<int> FChildLocations;
    std::vector<int> FBoundLocations;
    int FOriginLocation = -1;
};

// An image a builder rendered: a frame buffer of the context's pool,
// given back when the last reference goes.
class TSkImage : public std::enable_shared_from_this<TSkImage> {
public:
    ~TSkImage();
    TSkImage(const TSkImage&) = delete;
    TSkImage& operator=(const TSkImage&) = delete;
    const TSkImageInfo& ImageInfo() const { return FInfo; }
    int Width() const { return FInfo.Width; }
    int Height() const { return FInfo.Height; }
    // A shader reading the pixels as they are: no colour conversion, the
    // pixel under the point, edges repeated outside.
    ISkShader MakeRawShader(TSkTileMode ATileModeX = TSkTileMode::Clamp, TSkTileMode ATileModeY = TSkTileMode::Clamp,
                            const TSkSamplingOptions& ASampling = {}) const;
    // Red, green, blue, alpha of every pixel, top row first.
    std::vector<float> ReadPixels() const;
    unsigned Texture() const;

private:
    friend class TSkShader;
    TSkImage() = default;
    TSkImageInfo FInfo;
    std::unique_ptr<QOpenGLFramebufferObject> FTarget;
};

// The uniform values of one effect, one 4-byte slot per component.
struct TSkUniformValues {
    std::vector<std::vector<float>> Floats; // per uniform (float kinds)
    std::vector<std::vector<int>> Ints;     // per uniform (integer kinds)
};

// What a paint fills with: an image read raw, or an effect with its
// uniforms and children as they were when the shader was made.
class TSkShader {
public:
    static ISkShader MakeImageShader(std::shared_ptr<const TSkImage> AImage);
    static ISkShader MakeEffectShader(std::shared_ptr<TSkRuntimeEffect> AEffect, TSkUniformValues AValues,
                                      std::vector<ISkShader> AChildren);
    const TSkImage* Image() const { return FImage.get(); }
    bool IsEffect() const { return FEffect != nullptr; }

    // Renders the effect into a new image of that description.
    ISkImage RenderImage(const TSkImageInfo& AInfo, TPointF AOrigin = {}) const;
    // Renders the effect over the rectangle (its pixels, at its origin).
    QImage RenderPicture(const TRectF& ARect) const;

private:
    void RenderInto(QOpenGLFramebufferObject& target, TPointF origin) const;
    std::shared_ptr<const TSkImage> FImage;
    std::shared_ptr<TSkRuntimeEffect> FEffect;
    TSkUniformValues FValues;
    std::vector<ISkShader> FChildren;
};

class TSkRuntimeShaderBuilder : public TObject {
    KV_OBJECT(TSkRuntimeShaderBuilder, TObject)
public:
    explicit TSkRuntimeShaderBuilder(std::shared_ptr<TSkRuntimeEffect> AEffect);
    ~TSkRuntimeShaderBuilder() override;

    const std::shared_ptr<TSkRuntimeEffect>& Effect() const { return FEffect; }
    // A float uniform (4 bytes).
    void SetUniform(const QString& AName, float AValue);
    // A 4-byte uniform: written as an integer when its type is an integer
    // one, otherwise as a float.
    void SetUniform(const QString& AName, int AValue);
    // A float pair (8 bytes).
    void SetUniform(const QString& AName, const TPointF& AValue);
    // ACount floats (4 x ACount bytes): a vector, a matrix or an array.
    void SetUniform(const QString& AName, const float* AValues, int ACount);
    // An image shader, or nil for none.
    void SetChild(const QString& AName, ISkShader AShader);

    ISkImage MakeImage(const TSkImageInfo& AInfo, bool AMipmapped = false) const;
    ISkShader MakeShader() const;

private:
    int Declared(const QString& AName, int ASize) const;
    std::shared_ptr<TSkRuntimeEffect> FEffect;
    TSkUniformValues FValues;
    std::vector<ISkShader> FChildren;
};

class TSkPaint {
public:
    const ISkShader& Shader() const { return FShader; }
    void SetShader(ISkShader AShader) { FShader = std::move(AShader); }

private:
    ISkShader FShader;
};

// Fills the rectangle of the canvas with the paint's shader, composited
// over what is there (premultiplied source-over).
void SkDrawRect(TCanvas* ACanvas, const TRectF& ARect, const TSkPaint& APaint);

} // namespace kv
