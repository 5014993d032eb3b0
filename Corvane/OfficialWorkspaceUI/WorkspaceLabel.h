#pragma once

#include "appearance/CorvaneAppearance.h"

#include <QFont>
#include <QString>

class PDFRoleLabel;
class QWidget;

// A label of the workspace window in one of the appearance's roles, in the given font.
PDFRoleLabel *workspaceLabel(const QString &text, CorvaneAppearance::Role role, const QFont &font, QWidget *parent);
