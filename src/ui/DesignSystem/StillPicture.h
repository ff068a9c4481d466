#pragma once

#include <QImage>
#include <QQuickItem>
#include <atomic>

class QPainter;
class StillPictureProvider;

// A picture painted on the CPU only when the item calls `repaint()` or its size changes, then
// kept as a texture. It either draws itself or, hidden, serves a ShaderEffect as its texture
// source (QQuickPaintedItem cannot serve one from the threaded render loop in this Qt).
class StillPicture : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit StillPicture(QQuickItem *parent = nullptr);
    ~StillPicture() override;

    bool isTextureProvider() const override { return true; }
    QSGTextureProvider *textureProvider() const override;
    // How many times the picture was painted; painting may run on the render thread.
    int paintCount() const { return m_paintCount.load(); }

protected:
    // Paints in the item's own coordinates onto a transparent picture of the item's size.
    virtual void paintPicture(QPainter *painter) = 0;
    void repaint();

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void releaseResources() override;

private:
    // Hands the provider and its texture to the render thread, to go once no frame draws them.
    void dropProvider();

    mutable StillPictureProvider *m_provider = nullptr;
    bool m_dirty = true;
    std::atomic<int> m_paintCount{0};
};
