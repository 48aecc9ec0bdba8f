#version 440
// Everything done to one input picture on its way into a mix: deinterlacing,
// mirror, sharpening, colour adjustment and correction, keys, mask, alpha and
// output levels. Input and output are premultiplied.
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_local;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 1) uniform fsu {
    vec4 u_lift;
    vec4 u_gamma;
    vec4 u_gain;
    vec4 u_rgbSat;
    vec4 u_keyColourTol;
    vec4 u_keyRGBSoft;
    vec4 u_match[3];
    vec4 u_curve[25];
    vec2 u_stretch;
    vec2 u_texel;
    float u_alpha;
    float u_hue;
    float u_ccSat;
    float u_spill;
    float u_luma;
    int u_srcPremult;
    int u_mirror;
    int u_ccOn;
    int u_keyOn;
    int u_rec601;
    int u_sharpen;
    int u_keyFill;
    int u_deint;
    int u_maskShape;
    int u_maskInvert;
    float u_maskCX;
    float u_maskCY;
    float u_maskW;
    float u_maskH;
    float u_maskFeather;
    float u_maskRadius;
    float u_maskAspect;
    float u_maskPx;
    float u_maskAngle;
    int u_matchOn;
    int u_pad;
    vec2 u_levels;
} p;

layout(binding = 2) uniform sampler2D u_tex;
layout(binding = 3) uniform sampler2D u_keyTex;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

float lastRow() { return floor(1.0 / p.u_texel.y + 0.5) - 1.0; }

vec4 rowAt(float x, float row)
{
    row = clamp(row, 0.0, lastRow());
    return texture(u_tex, vec2(x, (row + 0.5) * p.u_texel.y));
}

float combAt(float x, float row)
{
    vec3 c = rowAt(x, row).rgb;
    vec3 d = (c - rowAt(x, row + 1.0).rgb) * (c - rowAt(x, row - 1.0).rgb);
    return max(d.r, max(d.g, d.b));
}

vec4 deinterlaced(vec2 uv)
{
    if (p.u_deint == 0)
        return texture(u_tex, uv);
    float row = clamp(floor(uv.y / p.u_texel.y), 0.0, lastRow());
    if (p.u_deint == 1)
        return rowAt(uv.x, row) / 2.0 + (rowAt(uv.x, row + 1.0) + rowAt(uv.x, row - 1.0)) / 4.0;
    if (p.u_deint == 2)
        return rowAt(uv.x, floor(row / 2.0) * 2.0);
    float keep = p.u_deint == 3 ? 0.0 : 1.0;
    vec4 c = rowAt(uv.x, row);
    if (mod(lastRow() - row, 2.0) == keep)
        return c;
    float comb = max(combAt(uv.x - p.u_texel.x, row), max(combAt(uv.x, row), combAt(uv.x + p.u_texel.x, row)));
    vec4 between = (rowAt(uv.x, row + 1.0) + rowAt(uv.x, row - 1.0)) / 2.0;
    return mix(c, between, smoothstep(0.0004, 0.0025, comb));
}

float curveKnot(int i)
{
    return p.u_curve[i / 4][i % 4];
}

float throughCurve(float x, int channel)
{
    float f = clamp(x, 0.0, 1.0) * 32.0;
    int i = min(int(floor(f)), 31);
    float a = curveKnot(channel * 33 + i);
    float b = curveKnot(channel * 33 + i + 1);
    return mix(a, b, f - float(i));
}

vec3 toLinear(vec3 v)
{
    // Held at 0 under the power: a curve may start below -0.099, and a power of a
    // negative value is undefined even where mix() then discards it.
    return mix(pow(max((v + 0.099) / 1.099, vec3(0.0)), vec3(1.0 / 0.45)), v / 4.5, vec3(lessThan(v, vec3(0.081))));
}

vec3 fromLinear(vec3 l)
{
    return mix(1.099 * pow(max(l, vec3(0.0)), vec3(0.45)) - 0.099, 4.5 * l, vec3(lessThan(l, vec3(0.018))));
}

vec3 chartMatch(vec3 c)
{
    c = vec3(throughCurve(c.r, 0), throughCurve(c.g, 1), throughCurve(c.b, 2));
    vec3 l = toLinear(c);
    l = vec3(dot(p.u_match[0].xyz, l), dot(p.u_match[1].xyz, l), dot(p.u_match[2].xyz, l));
    return clamp(fromLinear(l), 0.0, 1.0);
}

vec3 hueRotated(vec3 c, float angle)
{
    float co = cos(angle);
    float si = sin(angle);
    return clamp(vec3(
        (0.299 + 0.701 * co + 0.168 * si) * c.r + (0.587 - 0.587 * co + 0.330 * si) * c.g + (0.114 - 0.114 * co - 0.497 * si) * c.b,
        (0.299 - 0.299 * co - 0.328 * si) * c.r + (0.587 + 0.413 * co + 0.035 * si) * c.g + (0.114 - 0.114 * co + 0.292 * si) * c.b,
        (0.299 - 0.300 * co + 1.25 * si) * c.r + (0.587 - 0.588 * co - 1.05 * si) * c.g + (0.114 + 0.886 * co - 0.203 * si) * c.b),
        0.0, 1.0);
}

vec3 corrected(vec3 rgb)
{
    if (p.u_matchOn != 0)
        rgb = chartMatch(rgb);
    vec3 lift = p.u_lift.rgb + p.u_lift.w;
    vec3 gain = p.u_gain.rgb * p.u_gain.w;
    vec3 gamma = p.u_gamma.rgb + p.u_gamma.w;
    rgb = rgb * gain + lift * (1.0 - rgb);
    rgb = pow(clamp(rgb, 0.0, 1.0), 1.0 / max(vec3(0.05), 1.0 + gamma));
    if (p.u_hue != 0.0)
        rgb = hueRotated(rgb, p.u_hue);
    return clamp(mix(vec3(dot(rgb, kLuma)), rgb, 1.0 + p.u_ccSat), 0.0, 1.0);
}

vec2 colourDifference(vec3 c)
{
    return vec2(dot(vec3(-0.1146, -0.3854, 0.5), c), dot(vec3(0.5, -0.4542, -0.0458), c));
}

vec3 spillRemoved(vec3 rgb, vec3 key)
{
    if (key.g > key.r && key.g > key.b)
        rgb.g = mix(rgb.g, min(rgb.g, max(rgb.r, rgb.b)), p.u_spill);
    else if (key.b > key.r)
        rgb.b = mix(rgb.b, min(rgb.b, max(rgb.r, rgb.g)), p.u_spill);
    else
        rgb.r = mix(rgb.r, min(rgb.r, max(rgb.g, rgb.b)), p.u_spill);
    return rgb;
}

float roundedBox(vec2 pos, vec2 b, float r)
{
    vec2 q = abs(pos) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float maskDistance(vec2 pos)
{
    vec2 d = vec2((pos.x - p.u_maskCX) * p.u_maskAspect, pos.y - p.u_maskCY);
    vec2 b = vec2(p.u_maskW, p.u_maskH) / 2.0;
    float m = min(b.x, b.y);
    int shape = p.u_maskShape;
    if (shape == 1)
        return (length(d / b) - 1.0) * m;
    if (shape == 2)
        return roundedBox(d, b, p.u_maskRadius * m);
    if (shape == 3)
        return ((abs(d.x) / b.x + abs(d.y) / b.y) - 1.0) * m * 0.7071;
    if (shape == 4) {
        vec2 q = abs(vec2(d.y, d.x));
        vec2 k = vec2(-0.866025, 0.5);
        q -= 2.0 * min(dot(k, q), 0.0) * k;
        q -= vec2(clamp(q.x, -0.57735 * m, 0.57735 * m), m);
        return length(q) * sign(q.y);
    }
    float a = radians(p.u_maskAngle) + atan((p.u_maskRadius - 0.1) * 2.0);
    float split = d.x * cos(a) + d.y * sin(a);
    return shape == 5 ? split : -split;
}

void main()
{
    vec2 uv = v_uv;
    if (p.u_mirror != 0)
        uv.x = 1.0 - uv.x;
#if defined(KVN_PROCESS_PLAIN)
    // Built for pictures drawn without deinterlacing, sharpening or key fill.
    vec4 c = texture(u_tex, uv);
#else
    vec4 c = deinterlaced(uv);
    if (p.u_sharpen != 0) {
        vec4 around = (texture(u_tex, uv + vec2(p.u_texel.x, 0.0)) + texture(u_tex, uv - vec2(p.u_texel.x, 0.0))
                       + texture(u_tex, uv + vec2(0.0, p.u_texel.y)) + texture(u_tex, uv - vec2(0.0, p.u_texel.y))) / 4.0;
        c = clamp(c + (c - around) * 0.8, 0.0, 1.0);
    }
#endif
    vec3 rgb = c.rgb;
    if (p.u_srcPremult != 0 && c.a > 0.0)
        rgb /= c.a;
    rgb = clamp((rgb - p.u_stretch.x) / max(0.001, p.u_stretch.y - p.u_stretch.x), 0.0, 1.0);
    rgb = clamp(rgb * (1.0 + p.u_rgbSat.rgb), 0.0, 1.0);
    rgb = clamp(mix(vec3(dot(rgb, kLuma)), rgb, 1.0 + p.u_rgbSat.w), 0.0, 1.0);
    if (p.u_rec601 != 0)
        rgb = clamp(vec3(dot(vec3(1.0863, -0.0723, -0.0141), rgb), dot(vec3(0.0965, 0.8451, 0.0584), rgb),
                         dot(vec3(-0.0141, -0.0277, 1.0418), rgb)), 0.0, 1.0);
    if (p.u_ccOn != 0)
        rgb = corrected(rgb);

    float a = c.a;
    if (p.u_keyOn != 0) {
        vec3 key = p.u_keyColourTol.rgb;
        float tol = p.u_keyColourTol.w;
        float d = distance(colourDifference(rgb), colourDifference(key));
        float ka = smoothstep(tol / 2.0, tol / 2.0 + p.u_keyRGBSoft.w, d);
        a *= ka;
        rgb = clamp(rgb - (p.u_keyRGBSoft.rgb / 2.0) * (1.0 - ka / 2.0), 0.0, 1.0);
        if (p.u_spill > 0.0)
            rgb = spillRemoved(rgb, key);
    }
    if (p.u_luma > 0.0)
        a *= smoothstep(p.u_luma, p.u_luma + 0.04, dot(rgb, kLuma));
#if !defined(KVN_PROCESS_PLAIN)
    if (p.u_keyFill != 0)
        a *= dot(texture(u_keyTex, v_uv).rgb, kLuma);
#endif
    if (p.u_maskShape != 0) {
        float f = max(p.u_maskFeather, p.u_maskPx);
        float inside = 1.0 - smoothstep(-f, f, maskDistance(vec2(v_local.x, 1.0 - v_local.y)));
        a *= p.u_maskInvert != 0 ? 1.0 - inside : inside;
    }
    a *= p.u_alpha;
    if (p.u_levels.y > p.u_levels.x)
        rgb = mix(vec3(p.u_levels.x), vec3(p.u_levels.y), rgb);
    fragColor = vec4(rgb * a, a);
}
