// The main window's first frame is its own surface alone; its content comes in the next frame.
#include "EventLoopWait.h"
#include "FirstFrame.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// What each frame on screen showed of the content: its opacity as the frame was synchronised
// (the GUI thread waits meanwhile, so the read is safe), kept once the frame is swapped. Kept by a
// shared pointer: the window may draw once more after the test's end.
struct Frames
{
    std::mutex lock;
    qreal synced = -1;
    std::vector<qreal> opacities;
    std::vector<qreal> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return opacities;
    }
};

std::shared_ptr<Frames> watchFrames(QQuickWindow *window)
{
    auto frames = std::make_shared<Frames>();
    QQuickItem *content = window->contentItem();
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [frames, content] {
            std::lock_guard<std::mutex> guard(frames->lock);
            frames->synced = content->opacity();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames] {
            std::lock_guard<std::mutex> guard(frames->lock);
            frames->opacities.push_back(frames->synced);
        },
        Qt::DirectConnection);
    return frames;
}

} // namespace

TEST(FirstFrame, TheWindowShowsItsSurfaceFirstThenItsContentForGood)
{
    QQuickWindow window;
    window.resize(320, 200);
    window.setColor(Qt::black);
    auto *card = new QQuickItem(window.contentItem());
    card->setSize(QSizeF(100, 100));
    showContentAfterFirstFrame(&window);
    const auto frames = watchFrames(&window);

    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.contentItem()->opacity() == 1.0; }, 10000))
        << "the content never came after the first frame";
    // The content came with a frame of its own; from then on it stays.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto seen = frames->taken();
            return !seen.empty() && seen.back() == 1.0;
        },
        10000));
    const size_t drawn = frames->taken().size();
    card->setX(10);
    window.contentItem()->update();
    ASSERT_TRUE(waitUntil([&] { return frames->taken().size() > drawn; }, 10000));
    const std::vector<qreal> seen = frames->taken();
    EXPECT_EQ(seen.front(), 0.0) << "the first frame drew the content";
    // The window manager may expose the window again before the content is shown: those frames
    // are the surface alone too. Once the content is drawn, no frame hides it.
    const auto shown = std::find(seen.begin(), seen.end(), 1.0);
    ASSERT_NE(shown, seen.end()) << "no frame drew the content";
    for (auto frame = shown; frame != seen.end(); ++frame)
        EXPECT_EQ(*frame, 1.0) << "frame " << (frame - seen.begin()) << " hid the content again";

    // Hidden and shown again (the window is kept), it comes back whole at once.
    window.hide();
    window.show();
    card->setX(20);
    const size_t before = frames->taken().size();
    ASSERT_TRUE(waitUntil([&] { return frames->taken().size() > before; }, 10000));
    EXPECT_EQ(frames->taken().back(), 1.0);
}
