#pragma once
// A view the classes below the windows draw on (a drive picker, the track list, a read-out). The
// window owns it and may destroy it before the class that draws on it: the view names the object
// whose lifetime it shares, and CViewRef lets go of it with that object.

class QObject;

class IView {
public:
    virtual ~IView() = default;
    virtual QObject* ViewObject() = 0;
};
