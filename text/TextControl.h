#pragma once
// A window that shows one text (a static read-out, a label), as the classes below the windows see
// it: they set texts, the window layer draws them.

#include <QString>

class ITextControl {
public:
    virtual ~ITextControl() = default;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& text) = 0;
};

// Sets the control's text only when it differs from the current one, so a read-out refreshed by a
// timer does not flicker. Returns whether the text was set; a null control is left alone.
bool SetTextIfChanged(ITextControl* control, const QString& text);
