#pragma once
// The album name dialog: the user renames the disc (the player's CD playlist) before a transfer.
// What the name field starts with and which names rename the disc are the CD source's rules; here
// an empty name greys OK and makes Enter mean Cancel.
//
// When the player's lookup has something to say about the disc (candidates, or no service knows
// it, or no answer came) the dialog is the larger layout: a list of the candidates with where each
// came from, the one in use marked, where the disc's names come from, a command to ask the services
// again past the player's cache and, for a disc nobody knows, MusicBrainz's submission page.
// Otherwise it is the plain dialog.

#include "platform/windows/MessageMap.h"
#include "source/AlbumName.h"
#include "source/DiscNameChoice.h"
#include "ui/window/Dialog.h"

class CCDROMAcc;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CAlbumDlg : public CDialog {
public:
    static constexpr UINT IDD = 135;
    static constexpr UINT IDD_CHOICE = 137; // the layout with the candidates
    static constexpr int IDC_NAME = 1042;
    static constexpr int IDC_LABEL = 1043;
    static constexpr int IDC_CANDIDATES = 1044;
    static constexpr int IDC_CANDIDATES_LABEL = 1045;
    static constexpr int IDC_NAMES_STATUS = 1046;
    static constexpr int IDC_LOOKUP = 1047;
    static constexpr int IDC_SUBMIT = 1048;
    static constexpr int kNameLimit = CAlbumName::kLimit;
    // While a lookup runs the dialog looks at it this often.
    static constexpr UINT_PTR kLookupTimerId = 1;
    static constexpr UINT kLookupPollMs = 500;

    // `cd` is the main window's CD source, whose disc is renamed.
    explicit CAlbumDlg(CCDROMAcc* cd);

    // IDOK or IDCANCEL.
    int DoModal(HWND owner);

    // The layout with the candidates.
    bool ShowsChoice() const { return m_showsChoice; }
    QLineEdit* NameField() const;
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;
    // Null in the plain layout.
    QComboBox* CandidateList() const;
    QLabel* NamesStatus() const;
    QPushButton* LookupButton() const;
    QPushButton* SubmitButton() const;

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(UINT vk) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDestroy() override;

private:
    CAlbumDlg(CCDROMAcc* cd, CDiscNameChoice choice);
    LRESULT OnOK(WPARAM, LPARAM);
    LRESULT OnCancel(WPARAM, LPARAM);
    LRESULT OnLookUpAgain(WPARAM, LPARAM);
    LRESULT OnSubmit(WPARAM, LPARAM);
    LRESULT OnLookupTimer(WPARAM, LPARAM);
    // An empty name makes Cancel the default button and greys OK; a name puts them back.
    void UpdateDefaultButton();
    // The candidate list, the status line and the commands as the player tells them now.
    void ShowChoice();
    void CandidatePicked(int index);
    void StopLookupTimer();
    static const MessageMapEntry<CAlbumDlg> kMessageMap[];

    CCDROMAcc* m_cd;
    CDiscNameChoice m_choice;
    bool m_showsChoice;
    QString m_shownTitle; // the disc's title as the name field last took it
    HWND m_timerWindow = nullptr;
};
