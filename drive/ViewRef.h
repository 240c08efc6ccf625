#pragma once
// A reference to a view that reads as null once the view's object is gone.

#include <QObject>
#include <QPointer>

template <class T> class CViewRef {
public:
    CViewRef() = default;
    CViewRef(T* view) : m_view(view), m_object(view ? view->ViewObject() : nullptr) {}

    T* get() const { return m_object ? m_view : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    T* m_view = nullptr;
    QPointer<QObject> m_object;
};
