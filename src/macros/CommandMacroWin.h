// placeholder until the real window lands
#pragma once
// The macro and memory list editor: sixteen rows of a label field
// (MacroField) and a command field (MacroCommand). A new one loads its rows
// from the lists that Window1()->m_editmode selects (0 and 4: the command
// macros; 1 CW, 2 RTTY, 3 PSK31 memories); "Save" writes them back (in mode 4
// also the macro buttons' captions) and closes, "Cancel" closes. The opener
// sets the title and the heading Label1.
#include "app/Window1.h"
#include "connection/TextEditing.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>

class CommandMacroWinClass : public QWidget {
public:
    QLabel *Label1 = nullptr;
    std::array<QLineEdit *, 16> MacroField{};
    std::array<QLineEdit *, 16> MacroCommand{};
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;

    CommandMacroWinClass() : QWidget(nullptr, Qt::Window)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        auto *grid = new QGridLayout(this);
        Label1 = new QLabel(this);
        Label1->setObjectName(QStringLiteral("Label1"));
        Label1->setTextFormat(Qt::PlainText);
        Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font = Label1->font();
        font.setPointSize(16);
        Label1->setFont(font);
        grid->addWidget(Label1, 0, 0, 1, 2);
        for (int i = 0; i < 16; ++i) {
            MacroField[size_t(i)] = new QLineEdit(this);
            MacroCommand[size_t(i)] = new QLineEdit(this);
            grid->addWidget(MacroField[size_t(i)], i + 1, 0);
            grid->addWidget(MacroCommand[size_t(i)], i + 1, 1);
            TextEditing::Attach(MacroField[size_t(i)]);
            TextEditing::Attach(MacroCommand[size_t(i)]);
        }
        CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        SaveButton = new QPushButton(QStringLiteral("Save"), this);
        grid->addWidget(CancelButton, 17, 0);
        grid->addWidget(SaveButton, 17, 1);
        connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
        connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
        Event_Open();
    }

    void Show()
    {
        show();
        raise();
    }

private:
    // The label and command lists that the mode names.
    static std::pair<QStringList *, QStringList *> Lists()
    {
        Window1Class *main = Window1();
        switch (main->m_editmode) {
        case 1: return {&main->mCWmemoriesButtonText, &main->mCWmemoriesCommandText};
        case 2: return {&main->mRTTYmemoriesButtonText, &main->mRTTYmemoriesCommandText};
        case 3: return {&main->mPSKmemoriesButtonText, &main->mPSKmemoriesCommandText};
        default: return {&main->mCommandMacroButtonText, &main->mCommandMacroCommandText};
        }
    }

    void Event_Open()
    {
        Window1Class *main = Window1();
        move(main->x() + 3, main->y() + 80);
        for (QPushButton *button : findChildren<QPushButton *>())
            button->setFixedHeight(25);
        const auto [labels, commands] = Lists();
        for (int i = 0; i < 16; ++i) {
            MacroField[size_t(i)]->setText(labels->value(i));
            MacroCommand[size_t(i)]->setText(commands->value(i));
        }
        MacroField[0]->selectAll();
        MacroField[0]->setFocus();
    }

    void Save()
    {
        Window1Class *main = Window1();
        const auto [labels, commands] = Lists();
        for (int i = 0; i < 16; ++i) {
            while (labels->size() <= i)
                labels->append(QString());
            while (commands->size() <= i)
                commands->append(QString());
            (*labels)[i] = MacroField[size_t(i)]->text();
            (*commands)[i] = MacroCommand[size_t(i)]->text();
            if (main->m_editmode == 4)
                main->CommandMacroButton[size_t(i)]->setText(labels->at(i));
        }
        close();
    }
};

// The open editor, or a new one.
inline CommandMacroWinClass *CommandMacroWin()
{
    static QPointer<CommandMacroWinClass> window;
    if (!window)
        window = new CommandMacroWinClass();
    return window;
}
