#pragma once

#include <QWidget>

// The outline and the split view of a document window. While it is hidden (under the PDF
// preview) screen readers are told it has no children: the web engine's page reads as showing
// whatever its view does, and would stay in the tree as a showing document nobody can see.
class ReaderBody : public QWidget {
    Q_OBJECT
public:
    explicit ReaderBody(QWidget *parent = nullptr);
};
