#pragma once

#include "ExportFormat.h"
#include "ExportRequest.h"

#include <QCoroTask>

// An exporter of rendered pages to a file format. Held by std::shared_ptr.
class DocumentExporting {
public:
    virtual ~DocumentExporting();
    virtual ExportFormat format() const = 0;
    // Writes the document to request.destinationURL() atomically; throws a CorvaneError on failure.
    // (`export` is a reserved word in C++.)
    virtual QCoro::Task<void> exportDocument(ExportRequest request) = 0;
};
