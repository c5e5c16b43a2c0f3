#pragma once

#include "widgets/MessageBoxes.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace glimra::test {

//! Keeps the texts of the editor's boxes, in order, instead of showing them; questions are
//! answered with the answers queued in ok (OK when none is left).
class RecordingBoxes final : public app::MessageBoxes
{
public:
    void warning(QWidget* /*parent*/, const QString& text) override { shown << text; }
    void information(QWidget* /*parent*/, const QString& text) override { shown << text; }
    bool question(QWidget* /*parent*/, const QString& text) override
    {
        shown << text;
        return answer();
    }
    bool confirm(QWidget* /*parent*/, const QString& text) override
    {
        shown << text;
        return answer();
    }
    void request(QWidget* /*parent*/, const QString& text) override { shown << text; }

    QStringList shown;
    std::deque<bool> ok;

private:
    bool answer()
    {
        if (ok.empty())
            return true;
        const bool a = ok.front();
        ok.pop_front();
        return a;
    }
};

} // namespace glimra::test
