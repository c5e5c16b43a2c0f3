#pragma once

#include <QDialog>

class QVBoxLayout;

namespace glimra::app {

class CStaticLink;

//! The About box (dialog 100, "About Glimra"): version, maker, the program's own link and the
//! credits of the libraries the program is built on, each with a link to its makers. Every
//! opening starts with unvisited links. User interface thread.
class AboutDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    //! The link controls, top to bottom: the program's own, then one per credited library.
    const QList<CStaticLink*>& links() const { return m_links; }

private:
    void addCredit(QVBoxLayout* layout, const char* credit, const char* linkText, const char* address);

    QList<CStaticLink*> m_links;
};

} // namespace glimra::app
