/*
 * Keeps a pen's dash style and its list of dash and gap lengths in step; an empty list is a solid
 * line.
 */
#include <plat/gdi/Pen.h>

namespace plat::gdi {

void Pen::SetDashStyle(DashStyle style)
{
    m_dashStyle = style;
    switch (style) {
    case DashStyle::Dash: m_dashes = {3, 1}; break;
    case DashStyle::Dot: m_dashes = {1, 1}; break;
    case DashStyle::DashDot: m_dashes = {3, 1, 1, 1}; break;
    case DashStyle::DashDotDot: m_dashes = {3, 1, 1, 1, 1, 1}; break;
    case DashStyle::Solid: m_dashes.clear(); break;
    // Custom leaves the lengths already held.
    case DashStyle::Custom: break;
    }
}

Status Pen::SetDashPattern(const std::vector<float>& pattern)
{
    if (pattern.empty())
        return Status::InvalidParameter;
    // The negated test also refuses NaN, and nothing is changed until every length has passed.
    for (float v : pattern)
        if (!(v > 0))
            return Status::InvalidParameter;
    m_dashes = pattern;
    m_dashStyle = DashStyle::Custom;
    return Status::Ok;
}

} // namespace plat::gdi
