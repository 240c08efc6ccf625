/*
 * Builds destination tests on the engine's sandbox. Start creates the player, attaches the player
 * context to the host window, and joins a fake drive picker and two text read-outs to a CDAPAcc;
 * TearDown releases them again before the engine fixture's own teardown. The other helpers put
 * cards, fixed drives and devices.ini into the sandbox, map sandbox drive paths to host paths, and
 * write ripped MP3s under drives/C while adding them to the player's library. ReadyOn needs Start
 * and an added card first.
 */
#include "tests/destination/DestinationFixture.h"

#include "drive/PlayerContext.h"
#include "platform/files/Volumes.h"
#include "tests/support/engine/TestMp3.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// m_dap goes first, then the combo it was attached to, then the player it was used with; the
// engine fixture's teardown runs last.
void CDestinationFixture::TearDown() {
    m_dap.reset();
    m_combo.reset();
    PlayerContext().ReleasePlayer();
    CEngineFixture::TearDown();
}

// A failing ASSERT here returns from Start only, so later steps are skipped and m_combo or m_dap
// may stay null for the rest of the test.
void CDestinationFixture::Start(const QString& version) {
    CreatePlayer(version);
    ASSERT_TRUE(PlayerContext().AttachPlayer(m_host->m_hWnd));
    m_combo = std::make_unique<CFakeDrivePicker>();
    m_dap = std::make_unique<CDAPAcc>();
    ASSERT_TRUE(m_dap->Attach(m_combo.get()));
    ASSERT_TRUE(m_dap->SetCapacityControls(&m_used, &m_free));
}

void CDestinationFixture::WriteDevices(const QByteArray& ini) {
    QFile file(QDir(m_sandbox->EngineDir()).filePath(QStringLiteral("devices.ini")));
    // Truncate makes a second call replace the whole file instead of overwriting only its
    // beginning.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
}

void CDestinationFixture::AddCard(QChar letter, const QString& label, std::optional<quint64> capacity,
                                  bool present) {
    CVolumes::Drive drive;
    drive.letter = letter;
    drive.type = DRIVE_REMOVABLE;
    drive.label = label;
    // Each letter gets its own folder under m_dir/drives, created before the drive is registered
    // with the sandbox's volumes.
    drive.root = QDir(m_dir).filePath(QStringLiteral("drives/") + letter);
    drive.capacity = capacity;
    drive.present = present;
    ASSERT_TRUE(QDir().mkpath(drive.root));
    ASSERT_TRUE(m_sandbox->Volumes().SetDrive(drive));
}

void CDestinationFixture::AddFixedDrive(QChar letter) {
    CVolumes::Drive drive;
    drive.letter = letter;
    drive.type = DRIVE_FIXED;
    drive.label = QStringLiteral("DATA");
    drive.root = QDir(m_dir).filePath(QStringLiteral("drives/") + letter);
    ASSERT_TRUE(QDir().mkpath(drive.root));
    ASSERT_TRUE(m_sandbox->Volumes().SetDrive(drive));
}

// For example, DriveHost('E', "音声データ/x") gives <m_dir>/drives/E/音声データ/x, and an empty relative
// path gives the drive's root folder.
QString CDestinationFixture::DriveHost(QChar letter, const QString& relative) const {
    const QString root = QDir(m_dir).filePath(QStringLiteral("drives/") + letter);
    return relative.isEmpty() ? root : QDir(root).filePath(relative);
}

QStringList CDestinationFixture::Tree(const QString& hostFolder) {
    QStringList names;
    QDirIterator it(hostFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(hostFolder).relativeFilePath(it.next()));
    // Sorting makes the result independent of the order in which the file system lists entries.
    names.sort();
    return names;
}

QStringList CDestinationFixture::ComboItems() const {
    QStringList items;
    for (int i = 0; i < m_combo->count(); ++i)
        items.append(m_combo->itemText(i));
    return items;
}

QString CDestinationFixture::RipPath(const QString& album, int track, const QString& title,
                                     const QString& artist) {
    return QStringLiteral("C:\\Users\\user\\Music\\%1\\%2\\%3 %4.mp3")
        .arg(artist, album)
        .arg(track, 2, 10, QLatin1Char('0'))
        .arg(title);
}

ComPtr<IWMPPlaylist> CDestinationFixture::RipAlbum(const QString& album, const QStringList& titles,
                                                   double seconds, const QString& artist) {
    const ComPtr<IWMPMediaCollection> library = Library();
    for (int i = 0; i < titles.size(); ++i) {
        const QString path = RipPath(album, i + 1, titles.at(i), artist);
        // mid(3) drops the drive prefix and the backslashes become slashes, so the file lands
        // under <m_dir>/drives/C, while the library is given the Windows path.
        const QString host = QDir(m_dir).filePath(QStringLiteral("drives/C/") +
                                                  path.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(host).path()));
        // EXPECT rather than ASSERT lets the loop go on after a failed track, so the playlist is
        // still looked up and returned.
        EXPECT_TRUE(CTestMp3::Write(host, seconds, 128, titles.at(i), album, i + 1)) << host.toStdString();
        EXPECT_EQ(library->add(CComBSTR(path), nullptr), S_OK) << path.toStdString();
    }
    ComPtr<IWMPPlaylist> playlist;
    EXPECT_EQ(library->getByAlbum(CComBSTR(album), &playlist), S_OK);
    return playlist;
}

void CDestinationFixture::ReadyOn(QChar letter) {
    m_dap->Refresh(true, true);
    const QList<CDevInfo>& list = m_dap->Destinations();
    int entry = -1;
    // When several entries have the path "<letter>:", the last one wins; -1 means no card was
    // found, and the ASSERT below stops there.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).path == QString(letter) + QLatin1Char(':'))
            entry = i;
    }
    ASSERT_GE(entry, 0) << "no card in " << QString(letter).toStdString();
    m_combo->Select(list.at(entry).name, entry);
    ASSERT_TRUE(m_dap->Prepare());
    ASSERT_EQ(m_dap->GetState(), CDAPAcc::kReady);
}
