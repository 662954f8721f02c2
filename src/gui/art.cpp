#include "art.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <functional>
#include <memory>

#include "app/app_info.h"

namespace hyx::gui {

namespace {

const wxColour kKey(255, 0, 255);

using Painter = void (*)(wxGraphicsContext& g, double s);

void plug(wxGraphicsContext& g, double s, bool broken) {
    g.SetPen(wxPen(wxColour(40, 40, 40), std::max(1.0, s / 14)));
    g.SetBrush(wxBrush(wxColour(70, 130, 200)));
    g.DrawRoundedRectangle(s * 0.1, s * 0.35, s * 0.35, s * 0.3, s * 0.05);
    g.DrawRoundedRectangle(s * (broken ? 0.6 : 0.5), s * 0.35, s * 0.3, s * 0.3, s * 0.05);
    g.StrokeLine(s * 0.0, s * 0.5, s * 0.1, s * 0.5);
    g.StrokeLine(s * 0.9, s * 0.5, s, s * 0.5);
    if (broken) {
        g.SetPen(wxPen(wxColour(200, 30, 30), std::max(2.0, s / 10)));
        g.StrokeLine(s * 0.45, s * 0.2, s * 0.6, s * 0.8);
    }
}

void paint(const wxString& name, wxGraphicsContext& g, double s) {
    wxPen dark(wxColour(40, 40, 40), std::max(1.0, s / 18));
    g.SetPen(dark);
    if (name == "connect.png") {
        plug(g, s, false);
    } else if (name == "disconnect.png") {
        plug(g, s, true);
    } else if (name == "download.png") {
        g.SetBrush(wxBrush(wxColour(40, 160, 70)));
        wxGraphicsPath p = g.CreatePath();
        p.MoveToPoint(s * 0.35, s * 0.08);
        p.AddLineToPoint(s * 0.65, s * 0.08);
        p.AddLineToPoint(s * 0.65, s * 0.45);
        p.AddLineToPoint(s * 0.85, s * 0.45);
        p.AddLineToPoint(s * 0.5, s * 0.8);
        p.AddLineToPoint(s * 0.15, s * 0.45);
        p.AddLineToPoint(s * 0.35, s * 0.45);
        p.CloseSubpath();
        g.DrawPath(p);
        g.SetBrush(wxBrush(wxColour(90, 90, 90)));
        g.DrawRectangle(s * 0.1, s * 0.85, s * 0.8, s * 0.08);
    } else if (name == "report.png") {
        g.SetBrush(*wxWHITE_BRUSH);
        g.DrawRectangle(s * 0.2, s * 0.08, s * 0.6, s * 0.84);
        for (int i = 0; i < 5; ++i)
            g.StrokeLine(s * 0.3, s * (0.25 + 0.13 * i), s * 0.7, s * (0.25 + 0.13 * i));
    } else if (name == "table.png") {
        g.SetBrush(wxBrush(wxColour(235, 240, 250)));
        g.DrawRectangle(s * 0.08, s * 0.15, s * 0.84, s * 0.7);
        for (int i = 1; i < 4; ++i)
            g.StrokeLine(s * 0.08, s * (0.15 + 0.175 * i), s * 0.92, s * (0.15 + 0.175 * i));
        for (int i = 1; i < 3; ++i)
            g.StrokeLine(s * (0.08 + 0.28 * i), s * 0.15, s * (0.08 + 0.28 * i), s * 0.85);
    } else if (name == "chart.png") {
        g.StrokeLine(s * 0.1, s * 0.1, s * 0.1, s * 0.9);
        g.StrokeLine(s * 0.1, s * 0.9, s * 0.92, s * 0.9);
        g.SetPen(wxPen(wxColour(30, 60, 200), std::max(2.0, s / 12)));
        wxPoint2DDouble pts[] = {{s * 0.15, s * 0.75},
                                 {s * 0.35, s * 0.55},
                                 {s * 0.55, s * 0.62},
                                 {s * 0.72, s * 0.3},
                                 {s * 0.9, s * 0.2}};
        g.StrokeLines(5, pts);
    } else if (name == "wand.png") {
        g.SetPen(wxPen(wxColour(60, 40, 20), std::max(2.0, s / 9)));
        g.StrokeLine(s * 0.15, s * 0.85, s * 0.62, s * 0.38);
        g.SetPen(wxPen(wxColour(230, 180, 0), std::max(1.0, s / 16)));
        for (int i = 0; i < 4; ++i) {
            double a = i * M_PI / 4;
            g.StrokeLine(s * 0.72 - std::cos(a) * s * 0.18, s * 0.28 - std::sin(a) * s * 0.18,
                         s * 0.72 + std::cos(a) * s * 0.18, s * 0.28 + std::sin(a) * s * 0.18);
        }
    } else if (name == "calculator.png" || name == "configure.png") {
        g.SetBrush(wxBrush(wxColour(120, 120, 130)));
        g.DrawRoundedRectangle(s * 0.18, s * 0.05, s * 0.64, s * 0.9, s * 0.06);
        g.SetBrush(wxBrush(wxColour(200, 230, 200)));
        g.DrawRectangle(s * 0.26, s * 0.12, s * 0.48, s * 0.18);
        g.SetBrush(*wxWHITE_BRUSH);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                g.DrawRectangle(s * (0.26 + 0.17 * c), s * (0.38 + 0.17 * r), s * 0.12, s * 0.12);
    } else if (name == "stop.png") {
        g.SetBrush(wxBrush(wxColour(210, 30, 30)));
        wxGraphicsPath p = g.CreatePath();
        for (int i = 0; i < 8; ++i) {
            double a = M_PI / 8 + i * M_PI / 4;
            double x = s * 0.5 + std::cos(a) * s * 0.45, y = s * 0.5 + std::sin(a) * s * 0.45;
            if (i == 0)
                p.MoveToPoint(x, y);
            else
                p.AddLineToPoint(x, y);
        }
        p.CloseSubpath();
        g.DrawPath(p);
        g.SetBrush(*wxWHITE_BRUSH);
        g.DrawRectangle(s * 0.25, s * 0.43, s * 0.5, s * 0.14);
    } else {
        g.SetBrush(wxBrush(wxColour(100, 160, 220)));
        g.DrawEllipse(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
    }
}

wxBitmap draw(int w, int h, const std::function<void(wxGraphicsContext&)>& f, bool keyed) {
    wxBitmap bmp(w, h, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(keyed ? kKey : *wxWHITE));
        dc.Clear();
        std::unique_ptr<wxGraphicsContext> g(wxGraphicsContext::Create(dc));
        if (g) f(*g);
    }
    if (keyed) bmp.SetMask(new wxMask(bmp, kKey));
    return bmp;
}

}  // namespace

wxBitmap toolBitmap(const wxString& name, int height) {
    return draw(
        height, height,
        [&](wxGraphicsContext& g) {
            g.SetAntialiasMode(wxANTIALIAS_NONE);  // keeps the transparent key colour exact
            paint(name, g, height);
        },
        true);
}

wxBitmap appIconBitmap() {
    return toolBitmap("download.png", 32);
}

wxBitmap splashBitmap() {
    const int w = 520, h = 400;
    return draw(
        w, h,
        [&](wxGraphicsContext& g) {
            g.SetBrush(g.CreateLinearGradientBrush(0, 0, 0, h, wxColour(20, 70, 130),
                                                   wxColour(120, 190, 230)));
            g.SetPen(*wxTRANSPARENT_PEN);
            g.DrawRectangle(0, 0, w, h);
            // A sorption curve over the background.
            g.SetPen(wxPen(wxColour(255, 255, 255, 160), 3));
            wxGraphicsPath p = g.CreatePath();
            for (int i = 0; i <= 100; ++i) {
                double aw = i / 100.0;
                double m = 0.08 * 12 * aw / ((1 - 0.9 * aw) * (1 - 0.9 * aw + 12 * 0.9 * aw));
                double x = 40 + aw * (w - 80), y = h - 60 - m * 900;
                if (i == 0)
                    p.MoveToPoint(x, y);
                else
                    p.AddLineToPoint(x, y);
            }
            g.StrokePath(p);
            g.SetFont(wxFont(wxFontInfo(30).Bold()), *wxWHITE);
            g.DrawText(app::kTitle, 40, 120);
            g.SetFont(wxFont(wxFontInfo(16).Bold()), *wxWHITE);
            g.DrawText(wxString::Format("Version %d.%d", app::kVersionMajor, app::kVersionMinor),
                       360, 16);
            g.SetFont(wxFont(wxFontInfo(8)), *wxWHITE);
            g.DrawText(wxString::Format("Build: %d", app::kVersionBuild), 320, 386);
        },
        false);
}

wxBitmap withSplashStatus(const wxBitmap& splash, const wxString& text) {
    static const wxPoint statusLoc(10, 380);
    wxBitmap out = splash.GetSubBitmap(wxRect(0, 0, splash.GetWidth(), splash.GetHeight()));
    wxMemoryDC dc(out);
    dc.SetPen(wxPen(*wxWHITE, 4));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(statusLoc.x, statusLoc.y + 5, 190, 16);
    dc.SetTextForeground(*wxBLACK);
    dc.SetFont(wxFont(wxFontInfo(9)));
    dc.DrawText(text, statusLoc.x, statusLoc.y);
    dc.SelectObject(wxNullBitmap);
    return out;
}

}  // namespace hyx::gui
