#pragma once

// Frames of a view taken while it changes, sorted as a reader would see them. Header-only, for
// the tests and the benchmarks alike.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

namespace TestSupport {

// The frames of a view seen while one update runs, each sorted against the frame shown before
// the edit and the one shown once the update is ready: either of those is a whole frame; a frame
// of one colour is blank; anything else is partly drawn (text not yet laid out, code not yet
// coloured, a formula still in its source form, a diagram not yet drawn).
struct FrameCount {
    int frames = 0, blank = 0, partial = 0;
    FrameCount &operator+=(const FrameCount &o) {
        frames += o.frames;
        blank += o.blank;
        partial += o.partial;
        return *this;
    }
};

inline QImage frameOf(QWidget *view) { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Share of pixels that differ noticeably.
inline double differing(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return 1;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAbs(qRed(pa[x]) - qRed(pb[x])) + qAbs(qGreen(pa[x]) - qGreen(pb[x])) + qAbs(qBlue(pa[x]) - qBlue(pb[x])) > 24)
                ++differ;
        }
    }
    return double(differ) / (qint64(a.width()) * a.height());
}

inline bool isBlank(const QImage &frame) {
    const QRgb first = frame.pixel(0, 0);
    qint64 same = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            same += p[x] == first;
    }
    return same > 0.995 * frame.width() * frame.height();
}

inline FrameCount sortFrames(const QImage &before, const std::vector<QImage> &during, const QImage &after) {
    constexpr double kSame = 0.002;
    FrameCount count;
    for (const QImage &frame : during) {
        ++count.frames;
        if (differing(frame, before) <= kSame || differing(frame, after) <= kSame)
            continue;
        if (isBlank(frame))
            ++count.blank;
        else
            ++count.partial;
    }
    return count;
}

// The view's frame once two grabs in a row agree (within about 3 s).
inline QImage settledFrame(QWidget *view) {
    QImage last = frameOf(view);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 60)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QImage next = frameOf(view);
        if (next == last)
            return next;
        last = std::move(next);
    }
    return last;
}

// The frames of the view from start() until done() (within 60 s), grabbed one after the other,
// sorted against the settled frames before and after.
inline FrameCount watchFrames(QWidget *view, const std::function<void()> &start, const std::function<bool()> &done) {
    const QImage before = settledFrame(view);
    start();
    std::vector<QImage> during;
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 60000) {
        during.push_back(frameOf(view));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return sortFrames(before, during, settledFrame(view));
}

} // namespace TestSupport
