#pragma once

#include "pdf/TallPagePrint.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <memory>

namespace Platform {

class PdfOffscreenView;
class PdfSliceCutter;

// Captures slices of one laid-out page: the first capture prints the tall page and parses it
// once; later captures cut from it. A capture wider than the print reprints.
class PdfSliceCapture {
public:
    explicit PdfSliceCapture(PdfOffscreenView *view, TallPagePrint::Options options = TallPagePrint::Options());
    ~PdfSliceCapture();

    // The slice [top, bottom) CSS px of a page captureWidth × contentHeight CSS px (the
    // screen's measurements) as a one-page PDF. Throws PdfCaptureError (see TallPagePrint and
    // PdfSliceCutter).
    QCoro::Task<QByteArray> capture(double top, double bottom, double captureWidth, double contentHeight);

private:
    struct State {
        QPointer<PdfOffscreenView> view;
        TallPagePrint::Options options;
        std::shared_ptr<PdfSliceCutter> cutter;
    };
    std::shared_ptr<State> m_state;
};

} // namespace Platform
