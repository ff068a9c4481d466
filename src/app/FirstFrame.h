#pragma once

class QQuickWindow;

// The window comes on screen first with its own dark surface, and its content follows in the
// next frame. With a software graphics driver the content's first frame compiles every shader it
// draws with (a few hundred milliseconds); drawn alone, the window shows at once, and the
// compiling runs on the render thread while the views go on building.
void showContentAfterFirstFrame(QQuickWindow *window);
