#include "ui/monitor/gl_view.h"

#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/frame_pacer.h"
#include "engine/view_demand.h"
#include "model/app_settings.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/gl/gl_programs.h"
#include "render/gpu.h"
#include "render/shader_blocks.h"

#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QPicture>
#include <QtGui/private/qshader_p.h>

#include <cmath>

namespace kvn {

// What the widget's own context holds.
struct GLView::Gl {
    QOpenGLFunctions_3_3_Core* f = nullptr;
    GlProgram program;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint sampler = 0;
    GLuint overlayTexture = 0;
    QByteArray overlayBytes;
    QSize overlaySize;
    bool overlayShown = false;
};

GLView::GLView(const ViewKind& view, int frameDivisor, Engine& engine, QWidget* parent)
    : QOpenGLWidget(parent),
      frameDivisor(std::max(1, frameDivisor)),
      engine_(engine),
      view_(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&engine_, &Engine::frameRendered, this, &GLView::frameStep);
}

GLView::~GLView()
{
    if (viewRequested)
        engine_.views().releaseView(view_);
    if (gl_ && context()) {
        makeCurrent();
        releaseResources();
        doneCurrent();
    }
    // QOpenGLWidget's destructor destroys the context after this object's
    // members are gone: the release on aboutToBeDestroyed must not run then.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
}

void GLView::setView(const ViewKind& view)
{
    if (view == view_)
        return;
    if (viewRequested) {
        engine_.views().releaseView(view_);
        engine_.views().useView(view);
    }
    view_ = view;
    update();
}

QSize GLView::productionSize() const
{
    if (const Compositor* compositor = engine_.devices().compositor())
        return {compositor->requestedWidth(), compositor->requestedHeight()};
    return {1920, 1080};  // before the engine starts
}

QRect GLView::pictureRect(const QSize& size, int productionWidth, int productionHeight, bool keepAspect)
{
    const int W = size.width(), H = size.height();
    if (!keepAspect)
        return {0, 0, W, H};
    const double aspect = double(productionWidth) / double(std::max(productionHeight, 1));
    int w = W;
    int h = int(std::lround(W / aspect));
    if (h > H) {
        h = H;
        w = int(std::lround(H * aspect));
    }
    return {(W - w) / 2, (H - h) / 2, w, h};
}

QRect GLView::viewRect() const
{
    const QSize production = productionSize();
    return pictureRect(size(), production.width(), production.height(), keepAspect);
}

int GLView::divisorFor(double frameRate, int previewSkip) const
{
    int n = frameDivisor;
    if (view_.kind == ViewKind::Input && n > 1)
        n = std::max({n, int(std::lround(frameRate / 15)), previewSkip + 1});
    return n;
}

void GLView::frameStep()
{
    if (!isVisible())
        return;
    const int n = divisorFor(engine_.pacer().frameRate(), engine_.store().settings.performance.previewSkip);
    ++frameCounter;
    if (frameCounter % n != 0)
        return;
    if (syncRepaint) {
        repaint();
        engine_.devices().makeGpuCurrent();
    } else {
        update();
    }
}

void GLView::showEvent(QShowEvent* event)
{
    QOpenGLWidget::showEvent(event);
    if (!viewRequested) {
        engine_.views().useView(view_);
        viewRequested = true;
    }
}

void GLView::hideEvent(QHideEvent* event)
{
    QOpenGLWidget::hideEvent(event);
    if (viewRequested) {
        engine_.views().releaseView(view_);
        viewRequested = false;
    }
}

void GLView::mousePressEvent(QMouseEvent* event)
{
    pressPos = event->position().toPoint();
    Q_EMIT pressed(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightClicked(event);
}

// A drag is not a click.
void GLView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->position().toPoint() - pressPos).manhattanLength() < 6)
        Q_EMIT clicked(event);
}

void GLView::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_EMIT doubleClicked(event);
}

void GLView::initializeGL()
{
    releaseResources();
    gl_ = std::make_unique<Gl>();
    gl_->f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context());
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseResources();
        doneCurrent();
    });
    auto* f = gl_->f;
    if (!f)
        return;
    std::string error;
    if (!linkGlProgram(*f, gl_->program, Gpu::loadShader(QStringLiteral("view.vert")),
                       Gpu::loadShader(QStringLiteral("view.frag")), 1, &error)) {
        qWarning("Monitor view: %s", error.c_str());
        gl_->program = {};
        return;
    }
    const float quad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    f->glGenVertexArrays(1, &gl_->vertexArray);
    f->glGenBuffers(1, &gl_->vertexBuffer);
    f->glBindVertexArray(gl_->vertexArray);
    f->glBindBuffer(GL_ARRAY_BUFFER, gl_->vertexBuffer);
    f->glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    f->glEnableVertexAttribArray(0);
    f->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    f->glBindVertexArray(0);
    // A sampler object, so the compositor's textures keep their own state.
    f->glGenSamplers(1, &gl_->sampler);
    f->glSamplerParameteri(gl_->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glSamplerParameteri(gl_->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glSamplerParameteri(gl_->sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glSamplerParameteri(gl_->sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    f->glGenTextures(1, &gl_->overlayTexture);
    f->glBindTexture(GL_TEXTURE_2D, gl_->overlayTexture);
    const quint32 clear = 0;
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &clear);
    f->glBindTexture(GL_TEXTURE_2D, 0);
}

void GLView::releaseResources()
{
    if (!gl_)
        return;
    if (auto* f = gl_->f; f && QOpenGLContext::currentContext()) {
        if (gl_->program.name)
            f->glDeleteProgram(gl_->program.name);
        f->glDeleteVertexArrays(1, &gl_->vertexArray);
        f->glDeleteBuffers(1, &gl_->vertexBuffer);
        f->glDeleteSamplers(1, &gl_->sampler);
        f->glDeleteTextures(1, &gl_->overlayTexture);
    }
    gl_.reset();
}

void GLView::paintGL()
{
    if (!gl_ || !gl_->f)
        return;
    auto* f = gl_->f;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
    f->glViewport(0, 0, pixels.width(), pixels.height());
    f->glDisable(GL_BLEND);
    f->glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1.0f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    if (!gl_->program.name)
        return;

    const QRect r = viewRect();
    const double W = std::max(width(), 1), H = std::max(height(), 1);
    std::optional<Compositor::ViewTexture> picture;
    if (Compositor* compositor = engine_.devices().compositor(); compositor && r.width() > 0 && r.height() > 0)
        picture = compositor->viewTexture(view_, int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)));

    const auto drawQuad = [&](const ViewBlock& block, GLuint texture) {
        f->glUseProgram(gl_->program.name);
        applyGlUniforms(*f, gl_->program.vertexUniforms, reinterpret_cast<const char*>(&block));
        applyGlUniforms(*f, gl_->program.fragmentUniforms, reinterpret_cast<const char*>(&block));
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glBindSampler(0, gl_->sampler);
        f->glBindVertexArray(gl_->vertexArray);
        f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        f->glBindVertexArray(0);
        f->glBindSampler(0, 0);
        f->glBindTexture(GL_TEXTURE_2D, 0);
    };

    if (picture) {
        ViewBlock block{};
        block.rect[0] = float(2 * r.x() / W - 1);
        block.rect[1] = float(1 - 2 * (r.y() + r.height()) / H);
        block.rect[2] = float(2 * r.width() / W);
        block.rect[3] = float(2 * r.height() / H);
        if (mirror) {
            block.rect[0] += block.rect[2];
            block.rect[2] = -block.rect[2];
        }
        if (checkerboard) {
            block.cell[0] = float(8.0 / std::max(r.width(), 1));
            block.cell[1] = float(8.0 / std::max(r.height(), 1));
        }
        drawQuad(block, GLuint(picture->handle));
    }

    if (!overlay)
        return;
    QPicture recording;
    {
        QPainter painter(&recording);
        overlay(painter, r);
    }
    if (recording.isNull() || recording.boundingRect().isEmpty()) {
        gl_->overlayShown = false;
        return;
    }
    const QByteArray bytes(recording.data(), qsizetype(recording.size()));
    if (bytes != gl_->overlayBytes || pixels != gl_->overlaySize) {
        QImage image(pixels, QImage::Format_RGBA8888_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            recording.play(&painter);
        }
        f->glBindTexture(GL_TEXTURE_2D, gl_->overlayTexture);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.constBits());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        gl_->overlayBytes = bytes;
        gl_->overlaySize = pixels;
    }
    gl_->overlayShown = true;
    const ViewBlock block{{-1, 1, 2, -2}, {0, 0}, 1};
    f->glEnable(GL_BLEND);
    f->glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawQuad(block, gl_->overlayTexture);
    f->glDisable(GL_BLEND);
}

}  // namespace kvn
