/*
 * Defines the page interface's constructor and virtual destructor out of line.
 */
#include "IPdfWebPage.h"

IPdfWebPage::IPdfWebPage(QObject *parent) : QObject(parent) {}

IPdfWebPage::~IPdfWebPage() = default;
