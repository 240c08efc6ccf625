/*
 * Builds the CD source under test on the engine fixture, with fake drive-picker, track-list and
 * read-out views, and a player that is either the engine's or a fake COM control registered for
 * the player's class id. SetUp creates the four views first; StartPlayer or StartFakePlayer then
 * hosts the player, attaches the player context and hands the views to a new source, so `m_cd`
 * exists only after one of them. The other helpers shape the sandbox drives and discs and replay
 * the main window's open sequence. TearDown undoes all of this in reverse.
 */
#include "tests/source/CdSourceFixture.h"

#include "drive/PlayerContext.h"
#include "platform/container/ControlFactoryRegistration.h"
#include "platform/files/Volumes.h"
#include "text/TextRules.h"

#include <QDir>
#include <QFile>

void CCdSourceTest::SetUp() {
    CEngineFixture::SetUp();
    m_combo = std::make_unique<CFakeDrivePicker>();
    m_list = std::make_unique<CFakeTrackList>();
    m_total = std::make_unique<CFakeReadout>();
    m_album = std::make_unique<CFakeReadout>();
}

void CCdSourceTest::ReleaseViews() {
    m_list.reset();
    m_combo.reset();
    m_total.reset();
    m_album.reset();
}

// The source goes first because it holds the views and player as pointers it was given; the views
// go only after the player context lets go of the player.
void CCdSourceBase::TearDown() {
    m_cd.reset();
    PlayerContext().ReleasePlayer();
    ReleaseViews();
    CEngineFixture::TearDown();
}

void CCdSourceBase::AttachSource() {
    m_cd = std::make_unique<CCDROMAcc>();
    ASSERT_TRUE(m_cd->Attach(PickerView()));
    ASSERT_TRUE(m_cd->SetDisplayControls(ListView(), TotalView(), AlbumView()));
}

void CCdSourceBase::StartPlayer(const QString& version) {
    CreatePlayer(version);
    ASSERT_TRUE(PlayerContext().AttachPlayer(m_host->m_hWnd));
    // A failed ASSERT returns only from AttachSource, so the wrapper is what stops this helper
    // too.
    ASSERT_NO_FATAL_FAILURE(AttachSource());
}

void CCdSourceBase::StartFakePlayer(const FakeDisc& disc) {
    m_registration.reset(); // it puts back what it replaced: gone before the next one comes
    // Each creation of the player's class id builds a new fake player from its own copy of `disc`.
    m_registration = std::make_unique<CControlFactoryRegistration>(
        QString::fromUtf16(kWmpPlayerClsidText), [disc](IUnknown** control) {
            *control = static_cast<IWMPPlayer4*>(new CComObject<CFakePlayer>(disc));
            (*control)->AddRef();
            return S_OK;
        });
    // The disc's root as the system shows an audio CD.
    m_sandbox->Volumes().SetPresent(QLatin1Char('D'), true);
    // Opening for writing creates an empty track file; the temporary QFile closes it at the end of
    // the statement. D: must already be a drive in the sandbox, since DriveFolder looks it up
    // without a check.
    QFile(DriveFolder(QLatin1Char('D')) + QStringLiteral("/Track01.cda")).open(QIODevice::WriteOnly);
    AtlAxWinInit();
    m_host = std::make_unique<CAxWindow>();
    ASSERT_TRUE(m_host->Create(m_main, RECT{0, 0, 640, 480}));
    // Goes through the registration above, so the control is the fake player.
    ASSERT_EQ(m_host->CreateControl(reinterpret_cast<LPCOLESTR>(kWmpPlayerClsidText)), S_OK);
    ASSERT_TRUE(PlayerContext().AttachPlayer(m_host->m_hWnd));
    ASSERT_NO_FATAL_FAILURE(AttachSource());
}

// Every step runs whether or not the disc opened; only the open result is returned.
bool CCdSourceBase::OpenLikeTheWindow(DWORD bitRate) {
    m_cd->Refresh(true, true);
    const bool open = m_cd->OpenDisc(true);
    m_cd->FillTrackList(bitRate, true);
    m_cd->ShowAlbumTitle();
    return open;
}

void CCdSourceBase::AddCdDrive(QChar letter, const QString& label) {
    CVolumes::Drive drive;
    drive.letter = letter;
    drive.type = DRIVE_CDROM;
    drive.label = label;
    drive.fileSystem = QStringLiteral("CDFS");
    drive.root = QDir(m_dir).filePath(QStringLiteral("drives/") + letter);
    QDir().mkpath(drive.root);
    // An empty label makes an empty drive.
    drive.present = !label.isEmpty();
    m_sandbox->Volumes().SetDrive(drive);
}

QString CCdSourceBase::DriveFolder(QChar letter) const {
    return m_sandbox->Volumes().DriveOf(letter)->root;
}

void CCdSourceBase::CheckMedia() {
    // With no player, only the loop is pumped.
    if (m_player) {
        Test()->CheckMedia();
    }
    m_loop.Pump();
}

QString CCdSourceBase::MakeShortDisc(int count, const QStringList& titles, const QString& album,
                                     const QString& artist, const QString& name) {
    TestDisc disc;
    disc.album = album;
    disc.artist = artist;
    for (int i = 0; i < count; ++i) {
        // Five sectors a track keeps a disc of many tracks small and quick to rip.
        disc.tracks.append({.sectors = 5, .title = i < titles.size() ? titles.at(i) : QString()});
    }
    return MakeDisc(disc, name);
}

QStringList CCdSourceTest::ComboItems() const {
    QStringList items;
    for (int i = 0; i < m_combo->count(); ++i) {
        items << m_combo->itemText(i);
    }
    return items;
}

QStringList CCdSourceTest::Titles() const {
    QStringList titles;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        titles << m_list->GetItemText(row, 0);
    }
    return titles;
}
