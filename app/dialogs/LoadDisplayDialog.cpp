/*
 * Offers a list of names and a button for a file, then keeps which of the two ended the dialog. OK
 * and Browse both accept, so the result code alone cannot tell them apart and usePreset() has to
 * be asked as well. The entries keep the order presetNames() gives them, so with its names
 * selectedIndex() is also an index into the presets.
 */
#include "dialogs/LoadDisplayDialog.h"

#include "model/CPresets.h"
#include "model/Cp1252.h"
#include "widgets/DialogUnits.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace glimra::app {

QStringList LoadDisplayDialog::presetNames(const model::CPresets& presets)
{
    QStringList names;
    // The empty case is tested first because size() is unsigned and 0 - 1 would wrap to a huge
    // count. With 5 presets 4 names come out; with 20, offered is 19 and the loop stops at 16.
    const std::size_t offered = presets.displays.empty() ? 0 : presets.displays.size() - 1;
    for (std::size_t i = 0; i < std::min<std::size_t>(offered, kMaxNames); ++i)
        names << QString::fromStdString(model::cp1252ToUtf8(presets.displays[i]->name));
    return names;
}

LoadDisplayDialog::LoadDisplayDialog(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Load Display"));
    const DialogUnits du(*this);

    auto* presetsGroup = new QGroupBox(QStringLiteral("Presets"), this);
    m_list = new QComboBox(presetsGroup);
    m_list->setEditable(false);
    m_list->addItems(names.mid(0, kMaxNames));
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
    m_list->setMinimumWidth(du.x(72));
    (new QVBoxLayout(presetsGroup))->addWidget(m_list);

    auto* fileGroup = new QGroupBox(QStringLiteral("File"), this);
    m_browse = new QPushButton(QStringLiteral("&Browse..."), fileGroup);
    // Push buttons in a dialog are auto-default, so with the focus on it this one would take the
    // Enter key; switched off, Enter stays with OK.
    m_browse->setAutoDefault(false);
    m_browse->setMinimumWidth(du.x(63));
    auto* fileLayout = new QHBoxLayout(fileGroup);
    fileLayout->addWidget(m_browse);
    fileLayout->addStretch(1);

    auto* groups = new QVBoxLayout;
    groups->addWidget(presetsGroup);
    groups->addWidget(fileGroup);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setAutoDefault(false);
    for (QPushButton* button : {m_ok, m_cancel})
        button->setMinimumSize(du.x(42), du.y(16));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addSpacing(du.y(6));
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    auto* whole = new QHBoxLayout(this);
    whole->addLayout(groups);
    whole->addLayout(buttons);
    whole->setSizeConstraint(QLayout::SetFixedSize);

    // The flag is set before accept(), which emits the dialog's signals at once, so slots
    // connected to them already see the right answer.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_usePreset = true;
        accept();
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        m_usePreset = false;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int LoadDisplayDialog::selectedIndex() const
{
    return m_list->currentIndex();
}

} // namespace glimra::app
