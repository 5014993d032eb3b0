/*
 * Starts the state with a translated placeholder name, kept until setFilename() replaces it.
 */
#include "document/ReaderControls.h"

ReaderControls::ReaderControls(QObject *parent) : QObject(parent), m_filename(tr("Untitled")) {}
