/*
 * Holds what the platform tests share: an application running on a fake host, with an empty 400 x
 * 300 form that the tests fill through Make and then hand to Start. Input goes the same way as
 * real input, since Click, DoubleClick and Press build host events and pass them to the
 * application's HandleEvent. Other test scenes derive from it and add their own controls.
 */
#pragma once
// A small form built by hand for the platform tests.
#include <memory>

#include "fake_host.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

struct Scene {
    FakeHost host;
    FixedText text;
    // Keep this order of members: app is built from host and text, and form from app, so each must
    // exist before the next.
    ui::Application app{host, text, NoPicture};
    ui::Form form{app};

    Scene() { form.SetBounds(0, 0, 400, 300); }

    template <class T>
    T* Make(ui::WinControl* parent, const char* name, int l, int t, int w, int h) {
        // The form owns the control, so the returned pointer must not be deleted and is good only
        // while the scene lives.
        T* c = form.Own(std::make_unique<T>(&form));
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        return c;
    }

    void Start() { app.Start(form); }

    host::Event Mouse(host::Event::Type type, int x, int y, int clicks = 1,
                      host::MouseButton b = host::MouseButton::Left) {
        host::Event e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.clicks = clicks;
        e.button = b;
        return e;
    }
    void Click(int x, int y) {
        app.HandleEvent(Mouse(host::Event::Type::MouseDown, x, y));
        app.HandleEvent(Mouse(host::Event::Type::MouseUp, x, y));
    }
    void DoubleClick(int x, int y) {
        // Sends four events: a press and release counted 1, then a press and release counted 2.
        Click(x, y);
        app.HandleEvent(Mouse(host::Event::Type::MouseDown, x, y, 2));
        app.HandleEvent(Mouse(host::Event::Type::MouseUp, x, y, 2));
    }
    void Key(host::Event::Type type, std::uint16_t key, unsigned shift = 0) {
        host::Event e;
        e.type = type;
        e.key = key;
        e.shift = shift;
        app.HandleEvent(e);
    }
    void Press(std::uint16_t key, unsigned shift = 0) {
        Key(host::Event::Type::KeyDown, key, shift);
        Key(host::Event::Type::KeyUp, key, shift);
    }
};
