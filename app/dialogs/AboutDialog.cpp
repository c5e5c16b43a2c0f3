/*
 * Builds the About box in its constructor: icon and version, a link to the manual, the credits
 * with their links, and OK. addCredit() appends to the same layout and to m_links, so the order of
 * the calls is the order on screen. Fitting to the screen comes last, once the layout holds all of
 * this.
 */
#include "dialogs/AboutDialog.h"

#include "widgets/CStaticLink.h"
#include "widgets/HelpWindow.h"
#include "widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace glimra::app {

namespace {

constexpr int kPreferredWidth = 340;

// The label has no parent yet; adding it to the dialog's layout gives it one. Word wrap lets a
// long credit break into lines instead of forcing the dialog wide.
QLabel* centred(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Glimra"));
    setProperty(HelpWindow::kTopicProperty, QStringLiteral("about"));

    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel;
    // Without an application icon the pixmap is null and the label stays empty.
    icon->setPixmap(QGuiApplication::windowIcon().pixmap(32, 32));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* title = new QVBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("Glimra Version 1.1")));
    title->addWidget(new QLabel(QStringLiteral("Copyright (C) 2025 Kestrel")));
    head->addLayout(title);
    head->addStretch(1);
    // Only here do the icon and title labels get the dialog as their parent, because head and
    // title were not yet tied to a widget when they were filled.
    layout->addLayout(head);

    // The program has no web site of its own: its link opens the user's manual, which says
    // where to find everything else.
    auto* web = new CStaticLink(QStringLiteral("Glimra on the Web"));
    web->setObjectName(QStringLiteral("link1111"));
    web->setLink(QUrl::fromLocalFile(HelpWindow::manualPath()).toString());
    web->setWhatsThis(QStringLiteral("Opens Glimra's manual in your web browser."));
    layout->addWidget(web, 0, Qt::AlignHCenter);
    m_links << web;
    layout->addSpacing(8);

    addCredit(
        layout,
        "Built with the Qt toolkit, Copyright (C) The Qt Company Ltd. and other contributors, used under "
        "the GNU Lesser General Public License version 3.",
        "www.qt.io", "https://www.qt.io/");
    addCredit(
        layout,
        "Audio output by PortAudio, the Portable Audio I/O Library, Copyright (c) 1999-2011 Ross Bencina "
        "and Phil Burk.",
        "www.portaudio.com", "https://www.portaudio.com/");
    addCredit(layout,
              "Ogg Vorbis decoding by libvorbis and libogg, Copyright (c) 2002-2020 Xiph.org Foundation.",
              "xiph.org", "https://xiph.org/vorbis/");
    addCredit(
        layout,
        "MIDI music played by FluidSynth, Copyright (C) 2003-2024 Peter Hanappe and others, used under the "
        "GNU Lesser General Public License version 2.1.",
        "www.fluidsynth.org", "https://www.fluidsynth.org/");

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumWidth(kPreferredWidth);
    // Every credit shows, also on a small or highly scaled screen.
    ScreenFit::fit(*this, kPreferredWidth);
}

// The texts are read as Latin-1, one byte per character, so an accented letter stored as UTF-8
// would show as two wrong characters. The address is both the link's target and part of its help
// text.
void AboutDialog::addCredit(QVBoxLayout* layout, const char* credit, const char* linkText,
                            const char* address)
{
    layout->addWidget(centred(QString::fromLatin1(credit)));
    auto* link = new CStaticLink(QString::fromLatin1(linkText));
    link->setLink(QString::fromLatin1(address));
    link->setWhatsThis(QStringLiteral("Opens %1 in your web browser.").arg(QString::fromLatin1(address)));
    layout->addWidget(link, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    m_links << link;
}

} // namespace glimra::app
