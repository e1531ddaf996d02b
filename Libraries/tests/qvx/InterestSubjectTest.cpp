/*
 * Drives a palette subject and its observers through registration, notification and removal. An
 * observer appends itself to a shared log when called, so comparing the log shows both who was
 * reached and in what order. In both tests the palette is declared before the observers and so
 * outlives them; an observer that dies takes itself off the list.
 */
#include <qvx/InterestSubject.h>

#include <gtest/gtest.h>

#include <vector>

namespace {
using Palette = qvx::CInterestSubject_DisplayPaletteInterface;

struct Observer : qvx::CInterestObserver<Palette> {
    std::vector<Observer*>* log = nullptr;
    std::function<void()> onChange;
    void OnSubjectChanged(int hint) override
    {
        EXPECT_EQ(hint, 0);
        // The pointer starts out null, so a test must set log before a notification reaches this
        // observer.
        log->push_back(this);
        if (onChange)
            onChange();
    }
};
} // namespace

TEST(InterestSubject, RegistrationAndNotificationOrder)
{
    CInterestSubject_DisplayPalette_Dummy palette;
    EXPECT_EQ(qvx::CurrentDisplayPaletteSubject(), &palette);
    std::vector<Observer*> log;
    Observer o[3];
    for (auto& x : o)
        x.log = &log;
    for (auto& x : o)
        EXPECT_TRUE(palette.Register(&x));
    // A second registration of the same observer is refused and leaves the count at 3.
    EXPECT_FALSE(palette.Register(&o[0]));
    EXPECT_EQ(palette.Observers().size(), 3u);

    // The first callback (lowest address) unregisters the highest: it is skipped.
    o[0].onChange = [&] { palette.Unregister(&o[2]); };
    palette.NotifyAll();
    EXPECT_EQ(log, (std::vector<Observer*>{&o[0], &o[1]}));
    EXPECT_FALSE(palette.Unregister(&o[2]));

    log.clear();
    o[0].onChange = nullptr;
    // The argument names the observer to leave out: with o[2] gone, just o[0] is told.
    palette.Notify(&o[1]);
    EXPECT_EQ(log, (std::vector<Observer*>{&o[0]}));

    EXPECT_EQ(palette.TranslateColour(0x123456), 0x123456u);
    EXPECT_FALSE(palette.HasPalette());
    EXPECT_EQ(palette.MakePalette(3).palette, 3);
}

TEST(InterestSubject, UnregisterMiddleAndObserverLifetime)
{
    CInterestSubject_DisplayPalette_Dummy palette;
    std::vector<Observer*> log;
    Observer a, b;
    a.log = b.log = &log;
    palette.Register(&a);
    {
        Observer c;
        c.log = &log;
        palette.Register(&b);
        palette.Register(&c);
        EXPECT_TRUE(palette.Unregister(&b));
        EXPECT_EQ(palette.Observers(), (std::vector<qvx::CInterestObserver<Palette>*>{&a, &c}));
    } // c leaves and unregisters itself
    EXPECT_EQ(palette.Observers().size(), 1u);
}
