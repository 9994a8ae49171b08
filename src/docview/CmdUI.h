#pragma once

// What an update rule says about one command: enabled or not, and its check
// mark where it has one. The frame applies it to the command's action.
class CCmdUI {
public:
    explicit CCmdUI(int nId)
        : m_nId(nId)
    {
    }

    int GetId() const { return m_nId; }
    void Enable(bool bEnable = true) { m_bEnabled = bEnable; }
    void SetCheck(bool bCheck = true)
    {
        m_bCheckSet = true;
        m_bChecked = bCheck;
    }

    bool IsEnabled() const { return m_bEnabled; }
    bool IsCheckSet() const { return m_bCheckSet; }
    bool IsChecked() const { return m_bChecked; }

private:
    int m_nId;
    bool m_bEnabled = true;
    bool m_bCheckSet = false;
    bool m_bChecked = false;
};
