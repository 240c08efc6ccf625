#pragma once
// The CD source on the engine's sandbox machine with the views it draws on.

#include "source/CDROMAcc.h"
#include "tests/source/FakePlayer.h"
#include "tests/support/engine/EngineFixture.h"
#include "tests/support/views/FakeDrivePicker.h"
#include "tests/support/views/FakeReadout.h"
#include "tests/support/views/FakeTrackList.h"

#include <memory>

// What every CD source test needs; the views the source draws on come from the fixture below it.
class CCdSourceBase : public CEngineFixture {
protected:
    void TearDown() override;

    // The engine's player (version text as given), the player context and the CD source with its
    // views.
    void StartPlayer(const QString& version = QStringLiteral("11.0.5721.5145"));
    // A player that reports `disc` in D: instead of the engine, set up the same way.
    void StartFakePlayer(const FakeDisc& disc);
    // What the main window does when it starts or the user picks a drive: list the drives, open
    // the disc, fill the list with every track checked, show the album title.
    bool OpenLikeTheWindow(DWORD bitRate = 128000);
    // A CD drive at `letter`; with a label it holds a (data) disc of that name.
    void AddCdDrive(QChar letter, const QString& label = QString());
    // The drive's root folder on the host (a data disc's files go there).
    QString DriveFolder(QChar letter) const;
    // Lets the engine look at the drives now, as its poll would.
    void CheckMedia();
    // A disc of `count` short tracks with the given titles (empty: "Track N" by the engine).
    QString MakeShortDisc(int count, const QStringList& titles = {}, const QString& album = QString(),
                          const QString& artist = QString(), const QString& name = QStringLiteral("disc"));
    virtual QStringList ComboItems() const = 0;
    virtual QStringList Titles() const = 0;

    virtual IDrivePicker* PickerView() = 0;
    virtual ITrackListView* ListView() = 0;
    virtual IReadout* TotalView() = 0;
    virtual IReadout* AlbumView() = 0;
    // The views go, after the CD source.
    virtual void ReleaseViews() = 0;

    std::unique_ptr<CCDROMAcc> m_cd;

private:
    void AttachSource();
};

// The CD source on the engine's sandbox machine, drawing on stand-ins of the main window's views
// (drive list, track list, total-size and album read-outs), with the player context set up from
// the host window as the main window does it.
class CCdSourceTest : public CCdSourceBase {
protected:
    void SetUp() override;

    QStringList ComboItems() const override;
    QStringList Titles() const override;
    IDrivePicker* PickerView() override { return m_combo.get(); }
    ITrackListView* ListView() override { return m_list.get(); }
    IReadout* TotalView() override { return m_total.get(); }
    IReadout* AlbumView() override { return m_album.get(); }
    void ReleaseViews() override;

    std::unique_ptr<CFakeDrivePicker> m_combo;
    std::unique_ptr<CFakeTrackList> m_list;
    std::unique_ptr<CFakeReadout> m_total;
    std::unique_ptr<CFakeReadout> m_album;
};
