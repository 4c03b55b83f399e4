#pragma once
// The canvas pack's run-time shaders are written in its shading dialect:
// "half4 main(float2 fragCoord)" returns the premultiplied colour of the
// pixel whose centre is fragCoord (origin top left), uniforms are plain
// "uniform" globals and a "uniform shader X" is a child sampled with
// X.eval(p). We run them on OpenGL, so the translator turns that dialect's
// subset into GLSL 3.30:
//   - half/float/int/bool vectors and matrices become vec/ivec/bvec/mat;
//   - a child becomes a sampler2D read by kvrt_eval_X(p): texelFetch at the
//     clamped pixel, transparent black while no shader is bound to it;
//   - saturate() and unpremul() are provided;
//   - main is renamed and called from a generated main() that passes
//     gl_FragCoord plus the drawn rectangle's origin, so frame buffers are
//     stored top row first and read back without flipping.
// The user's text keeps its line breaks behind a #line directive, so the
// GL compiler's messages name the user's lines.
//
// GL drops uniforms that the program does not use, so what a shader
// declares comes from the translator's own table: the builder's "not
// declared" and "wrong size" errors are decided there.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kv {

enum class TSkUniformKind : std::uint8_t { Float, Int };

struct TSkUniformInfo {
    QString Name;
    QString TypeName;     // as the source spells it ("half2", "float3x3")
    TSkUniformKind Kind = TSkUniformKind::Float;
    int Components = 1;   // per element: 1 to 4, or 4/9/16 for matrices
    int MatrixColumns = 0; // 0 for scalars and vectors
    int ArrayCount = 0;   // 0 when not an array
    int Elements() const { return ArrayCount > 0 ? ArrayCount : 1; }
    int SizeInBytes() const { return 4 * Components * Elements(); }
};

struct TSkShaderTranslation {
    bool Ok = false;
    QString Glsl;
    // "line N: ..." when not Ok.
    QString Error;
    std::vector<TSkUniformInfo> Uniforms; // in declaration order
    QStringList Children;                 // in declaration order
};

// The GLSL text and the declarations, or the first error found.
TSkShaderTranslation TranslateRuntimeShader(const QString& source);

// The GL compiler's log with its "0:LINE(COLUMN):" positions written as
// "line LINE:".
QString ReadableShaderLog(const QString& log);

} // namespace kv
