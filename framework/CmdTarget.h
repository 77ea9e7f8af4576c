// Command routing: a command identifier travels from the active view through its document,
// the child frame, the main frame and the application; the first handler wins.
#pragma once
#include <windows.h>

#include <cstddef>

class CCmdTarget;

// Codes passed with a command identifier to OnCmdMsg.
enum : int {
    CN_COMMAND = 0,            // carry the command out
    CN_UPDATE_COMMAND_UI = -1, // fill in the state of a menu item or button
    CN_QUERY_HANDLER = -2,     // answer whether a handler exists, without running it
};

// The state of one user-interface item (menu item, toolbar button, status pane) for one command.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetText(const char* text);

    // Routes the update through target; an item that nobody updates is enabled when a command
    // handler exists, and disabled otherwise when disableIfNoHandler is set.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    HMENU m_hMenu = nullptr; // for menu items
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE; // last value passed to Enable
    int m_nCheck = -1;      // last value passed to SetCheck, -1 if none
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // Returns TRUE when this target (or one it routes to) handled the command. Frames and views
    // override it to route; the default asks this object's own handlers only.
    virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui);
    // This object's own handlers: a class answers from its table, then asks its base class.
    virtual BOOL OnCommandTable(UINT id, int code, CCmdUI* ui);
};

// A constant table of command handlers of class T, matched in order.
template <class T> struct CommandEntry {
    UINT first;
    UINT last;
    void (T::*onCommand)();       // CN_COMMAND for first..last
    void (T::*onRange)(UINT);     // CN_COMMAND with the identifier
    void (T::*onUpdate)(CCmdUI*); // CN_UPDATE_COMMAND_UI
};

template <class T> CommandEntry<T> Command(UINT id, void (T::*fn)()) {
    return {id, id, fn, nullptr, nullptr};
}
template <class T> CommandEntry<T> CommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
    return {first, last, nullptr, fn, nullptr};
}
template <class T> CommandEntry<T> UpdateUI(UINT id, void (T::*fn)(CCmdUI*)) {
    return {id, id, nullptr, nullptr, fn};
}

template <class T, size_t N>
BOOL DispatchCommand(T* self, const CommandEntry<T> (&table)[N], UINT id, int code, CCmdUI* ui) {
    for (const CommandEntry<T>& e : table) {
        if (id < e.first || id > e.last)
            continue;
        if (code == CN_UPDATE_COMMAND_UI && e.onUpdate) {
            (self->*e.onUpdate)(ui);
            return TRUE;
        }
        if ((code == CN_COMMAND || code == CN_QUERY_HANDLER) && (e.onCommand || e.onRange)) {
            if (code == CN_COMMAND) {
                if (e.onCommand)
                    (self->*e.onCommand)();
                else
                    (self->*e.onRange)(id);
            }
            return TRUE;
        }
    }
    return FALSE;
}
