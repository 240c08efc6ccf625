// Renaming a track in the track list itself: the editor, the player that reports the rename at
// once, and a rename the player refuses.

#include "tests/controller/CdViewsFixture.h"

#include <QLineEdit>

namespace {

using TrackListEditing = CCdViewsTest;

// The player reports the rename at once, and the main window refills the list on that report:
// the edit that caused it must not touch a row that went meanwhile.
TEST_F(TrackListEditing, RenamingFromTheListWhileThePlayerRefillsIt) {
    Insert(QLatin1Char('D'),
           MakeShortDisc(3, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    m_list->SetRenamer(m_cd.get());
    m_list->EnableList(true);
    m_list->SetCheck(2, false);
    int refills = 0;
    const RecorderPtr sink = Advise();
    sink->onEvent = [&](const RecordedEvent& event) {
        ComPtr<IWMPPlaylist> list;
        if (event.name == QLatin1String("PlaylistChange") && event.object &&
            SUCCEEDED(event.object.As(&list)) && m_cd->IsCdPlaylist(list.Get())) {
            ++refills;
            m_cd->OpenDisc(false);
            m_cd->FillTrackList(128000, false);
            m_cd->ShowAlbumTitle();
        }
    };
    const struct {
        int row;
        QString typed;
    } edits[] = {
        {1, QStringLiteral("雨のち晴れ")},
        {0, QString(300, QLatin1Char('x'))}, // longer than the editor takes: cut to 23
        {2, QStringLiteral("tab\there")},
    };
    for (const auto& e : edits) {
        ASSERT_TRUE(m_list->StartEdit(e.row, 0));
        ASSERT_NE(m_list->EditBox(), nullptr);
        m_list->EditBox()->clear();
        for (const QChar c : e.typed) {
            m_list->EditBox()->insert(QString(c)); // typed one key at a time
        }
        const QString typed = m_list->EditBox()->text();
        m_list->EndEdit(true);
        EXPECT_FALSE(m_list->IsEditing());
        ASSERT_EQ(m_list->GetItemCount(), 3);
        EXPECT_EQ(m_list->GetItemText(e.row, 0), typed);
        EXPECT_EQ(Name(Item(CdPlaylist(0).Get(), e.row).Get()), typed);
    }
    EXPECT_EQ(refills, 3);
    EXPECT_TRUE(m_cd->IsTrackListComplete());
    EXPECT_FALSE(m_list->GetCheck(2)) << "the refill keeps the user's marks";
    EXPECT_EQ(m_list->GetItemText(0, 0).size(), CReportCtrl::kTitleLimit);
}

TEST_F(TrackListEditing, ARenameThePlayerRefusesPutsTheOldTitleBack) {
    Insert(QLatin1Char('D'), MakeShortDisc(2, {QStringLiteral("a"), QStringLiteral("b")}));
    m_config.faults.failingCalls = {QStringLiteral("put_name")};
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    m_list->SetRenamer(m_cd.get());
    ASSERT_TRUE(m_list->StartEdit(0, 0));
    m_list->EditBox()->setText(QStringLiteral("new"));
    m_list->EndEdit(true);
    EXPECT_EQ(m_list->GetItemText(0, 0), QStringLiteral("a"));
    EXPECT_EQ(Name(Item(CdPlaylist(0).Get(), 0).Get()), QStringLiteral("a"));
    EXPECT_FALSE(m_cd->RenameTrack(1, QStringLiteral("x")));
    EXPECT_FALSE(m_cd->RenameTrack(0, QStringLiteral("x")));
    EXPECT_FALSE(m_cd->RenameTrack(3, QStringLiteral("x")));
}

} // namespace
