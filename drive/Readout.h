#pragma once
// A read-out of the main window (total size, album title): a text and its colour.

#include "drive/View.h"
#include "platform/win/WinTypes.h"
#include "text/TextControl.h"

class IReadout : public IView, public ITextControl {
public:
    virtual void SetTextColor(COLORREF color) = 0;
    virtual void ResetTextColor() = 0;
};
