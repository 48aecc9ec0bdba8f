#version 440
// Turns the planes of one input picture into premultiplied RGBA.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 1) uniform fsu {
    vec4 u_range; // luma scale and offset, chroma scale and offset
    int u_format;
    int u_colorMatrix;
    int u_flip;
    float u_width;
} p;

layout(binding = 2) uniform sampler2D u_t0;
layout(binding = 3) uniform sampler2D u_t1;
layout(binding = 4) uniform sampler2D u_t2;

vec3 toRgb(float y, float u, float v)
{
    y = y * p.u_range.x + p.u_range.y;
    u = u * p.u_range.z + p.u_range.w;
    v = v * p.u_range.z + p.u_range.w;
    vec3 rgb;
    if (p.u_colorMatrix == 601)
        rgb = vec3(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.772 * u);
    else if (p.u_colorMatrix == 2020)
        rgb = vec3(y + 1.4746 * v, y - 0.164553 * u - 0.571353 * v, y + 1.8814 * u);
    else
        rgb = vec3(y + 1.5748 * v, y - 0.187324 * u - 0.468124 * v, y + 1.8556 * u);
    return clamp(rgb, 0.0, 1.0);
}

#if defined(KVN_CONVERT_RGBA)
// Four bytes a pixel (formats 0, 1, 2, 7 and any other): one sample, the
// order and the alpha chosen without branching around the sample.
void main()
{
    vec2 uv = vec2(v_uv.x, p.u_flip != 0 ? 1.0 - v_uv.y : v_uv.y);
    vec4 c = texture(u_t0, uv);
    int f = p.u_format;
    if (f == 2 || f == 7)
        c = c.bgra;
    if (f == 0 || f == 2)
        c.rgb *= c.a;
    fragColor = c;
}
#elif defined(KVN_CONVERT_BIPLANAR)
// NV12 and semi-planar YUV (formats 3 and 10).
void main()
{
    vec2 uv = vec2(v_uv.x, p.u_flip != 0 ? 1.0 - v_uv.y : v_uv.y);
    vec2 c = texture(u_t1, uv).rg;
    fragColor = vec4(toRgb(texture(u_t0, uv).r, c.x, c.y), 1.0);
}
#elif defined(KVN_CONVERT_PLANAR)
// I420 and planar YUV (formats 4 and 9).
void main()
{
    vec2 uv = vec2(v_uv.x, p.u_flip != 0 ? 1.0 - v_uv.y : v_uv.y);
    fragColor = vec4(toRgb(texture(u_t0, uv).r, texture(u_t1, uv).r, texture(u_t2, uv).r), 1.0);
}
#elif defined(KVN_CONVERT_PACKED)
// Packed 4:2:2, one texel for two pixels (formats 5, 6, 8 and 11; the last
// two with an alpha plane).
void main()
{
    vec2 uv = vec2(v_uv.x, p.u_flip != 0 ? 1.0 - v_uv.y : v_uv.y);
    vec4 t = texture(u_t0, uv);
    bool odd = mod(floor(uv.x * p.u_width), 2.0) >= 1.0;
    int f = p.u_format;
    float y = f == 6 ? (odd ? t.b : t.r) : (odd ? t.a : t.g);
    float u = f == 6 ? t.g : t.r;
    float v = f == 6 ? t.a : t.b;
    vec3 rgb = toRgb(y, u, v);
#if defined(KVN_CONVERT_ALPHA)
    float a = texture(u_t1, uv).r;
    fragColor = f == 11 ? vec4(rgb, a) : vec4(rgb * a, a);
#else
    fragColor = vec4(rgb, 1.0);
#endif
}
#else
void main()
{
    vec2 uv = v_uv;
    if (p.u_flip != 0)
        uv.y = 1.0 - uv.y;
    int f = p.u_format;
    if (f == 0 || f == 2) {
        vec4 c = texture(u_t0, uv);
        if (f == 2)
            c = c.bgra;
        fragColor = vec4(c.rgb * c.a, c.a);
        return;
    }
    if (f == 1) {
        fragColor = texture(u_t0, uv);
        return;
    }
    if (f == 7) {
        fragColor = texture(u_t0, uv).bgra;
        return;
    }
    if (f == 3 || f == 10) {
        vec2 c = texture(u_t1, uv).rg;
        fragColor = vec4(toRgb(texture(u_t0, uv).r, c.x, c.y), 1.0);
        return;
    }
    if (f == 4 || f == 9) {
        fragColor = vec4(toRgb(texture(u_t0, uv).r, texture(u_t1, uv).r, texture(u_t2, uv).r), 1.0);
        return;
    }
    if (f == 5 || f == 6 || f == 8 || f == 11) {
        vec4 t = texture(u_t0, uv); // one texel holds two pixels
        bool odd = mod(floor(uv.x * p.u_width), 2.0) >= 1.0;
        float y;
        float u;
        float v;
        if (f == 6) {
            y = odd ? t.b : t.r;
            u = t.g;
            v = t.a;
        } else {
            y = odd ? t.a : t.g;
            u = t.r;
            v = t.b;
        }
        float a = (f == 8 || f == 11) ? texture(u_t1, uv).r : 1.0;
        vec3 rgb = toRgb(y, u, v);
        fragColor = f == 11 ? vec4(rgb, a) : vec4(rgb * a, a);
        return;
    }
    fragColor = texture(u_t0, uv);
}
#endif
