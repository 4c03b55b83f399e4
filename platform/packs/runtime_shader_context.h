#pragma once
// The one OpenGL context the run-time shaders draw with: offscreen (a
// pbuffer or hidden surface of the window system), made on first use on
// the user-interface thread. Without a window system that gives OpenGL
// (the offscreen platform with no display) it is not Ready, and Problem
// says why; effects then cannot be made.
//
// Frame buffers are pooled by size and format: an image given back is the
// next one handed out, so a pass that renders a new image every frame
// while it reads the last one swaps two buffers.

#include <QOpenGLFramebufferObject>
#include <QString>
#include <memory>

class QOpenGLContext;
class QOpenGLExtraFunctions;
class QOffscreenSurface;
class QOpenGLVertexArrayObject;
class QSurface;

namespace kv {

class TSkGLContext {
public:
    // The process's context (made, or tried, on the first call).
    static TSkGLContext& Instance();

    bool Ready() const { return FReady; }
    const QString& Problem() const { return FProblem; }

    // Makes the context current for its lifetime, then puts back the one
    // that was current before.
    class TScope {
    public:
        explicit TScope(TSkGLContext& context);
        ~TScope();
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        QOpenGLContext* FPrevious = nullptr;
        QSurface* FPreviousSurface = nullptr;
    };

    QOpenGLExtraFunctions* Gl() const;
    // Binds the empty vertex array the full-screen triangle draws with.
    void BindVertexArray();

    // A frame buffer of that size and internal format (GL_RGBA16F,
    // GL_RGBA8), nearest filtering and clamped; call inside a scope.
    std::unique_ptr<QOpenGLFramebufferObject> TakeTarget(QSize size, unsigned internalFormat);
    void GiveBack(std::unique_ptr<QOpenGLFramebufferObject> target);

private:
    TSkGLContext();
    std::unique_ptr<QOpenGLContext> FContext;
    std::unique_ptr<QOffscreenSurface> FSurface;
    std::unique_ptr<QOpenGLVertexArrayObject> FVertexArray;
    std::vector<std::unique_ptr<QOpenGLFramebufferObject>> FPool;
    bool FReady = false;
    QString FProblem;
};

} // namespace kv
