#include "DocumentExporting.h"

// Out of line, so the interface's type information lives in the core alone.
DocumentExporting::~DocumentExporting() = default;
