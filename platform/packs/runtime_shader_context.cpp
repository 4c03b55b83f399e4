/*
 * Keeps one hidden OpenGL 3.3 core context and hands out frame buffers from a small pool. The
 * first Instance call builds everything in the constructor, which stops at the first failed step,
 * leaves FReady false and puts the reason in FProblem. A TScope makes the context current, and
 * BindVertexArray and TakeTarget work only while it is. Targets go from TakeTarget to the caller
 * and return through GiveBack, with their old pixels still in them.
 */
#include "platform/packs/runtime_shader_context.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLVertexArrayObject>
#include <QSurfaceFormat>

namespace kv {

namespace {

// Buffers of one size and format kept for reuse; two serve a feedback pass.
constexpr std::size_t kSkPooledTargets = 6;

} // namespace

TSkGLContext& TSkGLContext::Instance() {
    // Never destroyed: GL objects cannot be freed once the window system
    // connection is gone at exit.
    static TSkGLContext* context = new TSkGLContext();
    return *context;
}

TSkGLContext::TSkGLContext() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        FProblem = QStringLiteral("OpenGL needs a GUI application");
        return;
    }
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    FContext = std::make_unique<QOpenGLContext>();
    FContext->setFormat(format);
    if (!FContext->create()) {
        FProblem = QStringLiteral("no OpenGL context on the platform \"%1\" (a display with OpenGL is needed)")
                       .arg(QGuiApplication::platformName());
        return;
    }
    // create can succeed with a lower version than the one asked for, so the format obtained is
    // checked. Pairs compare the major number first: 3.2 is refused, while 4.0 passes.
    const auto version = FContext->format().version();
    if (FContext->isOpenGLES() || version < qMakePair(3, 3)) {
        FProblem = QStringLiteral("OpenGL %1.%2 is too old (3.3 is needed)").arg(version.first).arg(version.second);
        return;
    }
    FSurface = std::make_unique<QOffscreenSurface>();
    FSurface->setFormat(FContext->format());
    FSurface->create();
    if (!FSurface->isValid() || !FContext->makeCurrent(FSurface.get())) {
        FProblem = QStringLiteral("the OpenGL context cannot be made current");
        return;
    }
    // A core profile draws nothing without a bound vertex array, even when no attributes are read.
    // Creating it needs the context current, hence its place after makeCurrent.
    FVertexArray = std::make_unique<QOpenGLVertexArrayObject>();
    FVertexArray->create();
    FContext->doneCurrent();
    FReady = true;
}

TSkGLContext::TScope::TScope(TSkGLContext& context) {
    FPrevious = QOpenGLContext::currentContext();
    FPreviousSurface = FPrevious ? FPrevious->surface() : nullptr;
    // Needs a context that is Ready. When it is already current, as in a nested scope, nothing is
    // switched and the destructor finds nothing to undo.
    if (FPrevious != context.FContext.get()) context.FContext->makeCurrent(context.FSurface.get());
}

TSkGLContext::TScope::~TScope() {
    QOpenGLContext* ours = QOpenGLContext::currentContext();
    if (ours == FPrevious) return;
    if (FPrevious && FPreviousSurface)
        FPrevious->makeCurrent(FPreviousSurface);
    else if (ours)
        ours->doneCurrent();
}

QOpenGLExtraFunctions* TSkGLContext::Gl() const {
    return FContext->extraFunctions();
}

void TSkGLContext::BindVertexArray() {
    FVertexArray->bind();
}

std::unique_ptr<QOpenGLFramebufferObject> TSkGLContext::TakeTarget(QSize size, unsigned internalFormat) {
    // The search starts with the target given back longest ago. A match leaves the pool, so the
    // caller becomes its only owner.
    for (auto it = FPool.begin(); it != FPool.end(); ++it) {
        if ((*it)->size() == size && (*it)->format().internalTextureFormat() == internalFormat) {
            auto target = std::move(*it);
            FPool.erase(it);
            return target;
        }
    }
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    format.setInternalTextureFormat(internalFormat);
    auto target = std::make_unique<QOpenGLFramebufferObject>(size, format);
    QOpenGLExtraFunctions* gl = Gl();
    gl->glBindTexture(GL_TEXTURE_2D, target->texture());
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return target;
}

void TSkGLContext::GiveBack(std::unique_ptr<QOpenGLFramebufferObject> target) {
    if (!target) return;
    FPool.push_back(std::move(target));
    // The seventh target pushes out the one at the front, the oldest, and frees it.
    if (FPool.size() > kSkPooledTargets) FPool.erase(FPool.begin());
}

} // namespace kv
