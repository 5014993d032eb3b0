/*
 * Gives the abstract page its QObject parent and its destructor.
 */
#include "pdf/IPdfWebPage.h"

IPdfWebPage::IPdfWebPage(QObject *parent) : QObject(parent) {}

IPdfWebPage::~IPdfWebPage() = default;
