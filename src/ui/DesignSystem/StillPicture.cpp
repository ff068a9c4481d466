#include "StillPicture.h"

#include <QPainter>
#include <QRunnable>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <cmath>

// Lives on the render thread, with the texture it hands out.
class StillPictureProvider : public QSGTextureProvider
{
public:
    ~StillPictureProvider() override { delete m_texture; }
    QSGTexture *texture() const override { return m_texture; }
    void setTexture(QSGTexture *t)
    {
        delete m_texture;
        m_texture = t;
        emit textureChanged();
    }

private:
    QSGTexture *m_texture = nullptr;
};

namespace {
// Deletes the provider and its texture on the render thread; a job the window drops unrun is
// deleted all the same, so the provider never outlives it.
class ProviderCleanup : public QRunnable
{
public:
    explicit ProviderCleanup(StillPictureProvider *p) : m_provider(p) {}
    ~ProviderCleanup() override { delete m_provider; }
    void run() override {}

private:
    StillPictureProvider *m_provider;
};
} // namespace

StillPicture::StillPicture(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

StillPicture::~StillPicture()
{
    dropProvider();
}

QSGTextureProvider *StillPicture::textureProvider() const
{
    if (!m_provider)
        m_provider = new StillPictureProvider;
    return m_provider;
}

void StillPicture::repaint()
{
    m_dirty = true;
    update();
}

void StillPicture::geometryChange(const QRectF &g, const QRectF &old)
{
    QQuickItem::geometryChange(g, old);
    if (g.size() != old.size())
        repaint();
}

void StillPicture::releaseResources()
{
    dropProvider();
    m_dirty = true;
}

void StillPicture::dropProvider()
{
    if (!m_provider)
        return;
    // The node that draws the texture stays in the scene until the next sync takes it out, and
    // the render thread may draw frames of its own before that sync: the texture goes after it.
    if (window())
        window()->scheduleRenderJob(new ProviderCleanup(m_provider), QQuickWindow::AfterSynchronizingStage);
    else
        m_provider->deleteLater();
    m_provider = nullptr;
}

QSGNode *StillPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Runs while the GUI thread waits, so the item's properties are safe to read.
    auto *provider = static_cast<StillPictureProvider *>(textureProvider());
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    if (pixels.isEmpty()) {
        delete old;
        return nullptr;
    }
    if (m_dirty || !provider->texture()) {
        m_dirty = false;
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            p.scale(dpr, dpr);
            paintPicture(&p);
        }
        ++m_paintCount;
        QSGTexture *texture = window()->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel);
        texture->setFiltering(QSGTexture::Linear);
        provider->setTexture(texture);
    }
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    if (!node) {
        node = new QSGSimpleTextureNode;
        node->setOwnsTexture(false);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(provider->texture());
    node->setRect(boundingRect());
    return node;
}
