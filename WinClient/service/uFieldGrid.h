#pragma once
// The service editors' field grid: on each row a caption and its field, then a second caption and
// field beside them.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

struct TFieldGrid
{
    explicit TFieldGrid(QWidget* Owner) : owner(Owner) {}

    // One or two captioned fields.
    void row(const QString& a, QWidget* wa, const QString& b = QString(), QWidget* wb = nullptr)
    {
        grid->addWidget(caption(a, wa), r, 0);
        grid->addWidget(wa, r, 1);
        if (wb) {
            grid->addWidget(caption(b, wb), r, 2);
            grid->addWidget(wb, r, 3);
        }
        ++r;
    }
    // Two captioned date-and-time pairs.
    void timeRow(const QString& a, QWidget* dateA, QWidget* timeA, const QString& b, QWidget* dateB, QWidget* timeB)
    {
        grid->addWidget(caption(a, dateA), r, 0);
        grid->addLayout(pair(dateA, timeA), r, 1);
        grid->addWidget(caption(b, dateB), r, 2);
        grid->addLayout(pair(dateB, timeB), r, 3);
        ++r;
    }

    QWidget* owner;
    QGridLayout* grid = new QGridLayout;
    int r = 0;

private:
    // The caption names its field (the printed form takes the field's name from it).
    QLabel* caption(const QString& text, QWidget* field) const
    {
        auto* l = new QLabel(text, owner);
        l->setObjectName(QStringLiteral("lbl_") + field->objectName());
        l->setBuddy(field);
        return l;
    }
    static QHBoxLayout* pair(QWidget* x, QWidget* y)
    {
        auto* h = new QHBoxLayout;
        h->addWidget(x);
        h->addWidget(y);
        return h;
    }
};
