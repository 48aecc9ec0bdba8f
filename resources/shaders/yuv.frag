#version 440
// Turns premultiplied RGBA back into the pixel layouts of captures
// (limited-range BT.709 for the YUV planes).
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 1) uniform fsu {
    vec2 u_texel;
    int u_plane;
} p;

layout(binding = 2) uniform sampler2D u_tex;

vec3 rgbAt(vec2 uv)
{
    vec4 c = texture(u_tex, uv);
    return c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
}

float lumaOf(vec3 c) { return 16.0 / 255.0 + dot(vec3(0.1826, 0.6142, 0.0620), c); }
float cbOf(vec3 c) { return 128.0 / 255.0 + dot(vec3(-0.1006, -0.3386, 0.4392), c); }
float crOf(vec3 c) { return 128.0 / 255.0 + dot(vec3(0.4392, -0.3989, -0.0403), c); }

#if defined(KVN_YUV_PLANE)
// One plane layout, chosen when the package is built.
void main()
{
#if KVN_YUV_PLANE == 0
    fragColor = vec4(lumaOf(rgbAt(v_uv)), 0.0, 0.0, 1.0);
#elif KVN_YUV_PLANE == 1
    vec2 h = 0.5 * p.u_texel;
    vec3 c = (rgbAt(v_uv + vec2(-h.x, -h.y)) + rgbAt(v_uv + vec2(h.x, -h.y))
              + rgbAt(v_uv + vec2(-h.x, h.y)) + rgbAt(v_uv + vec2(h.x, h.y))) * 0.25;
    fragColor = vec4(cbOf(c), crOf(c), 0.0, 1.0);
#elif KVN_YUV_PLANE == 2
    vec3 a = rgbAt(v_uv - vec2(0.5 * p.u_texel.x, 0.0));
    vec3 b = rgbAt(v_uv + vec2(0.5 * p.u_texel.x, 0.0));
    vec3 m = (a + b) * 0.5;
    fragColor = vec4(cbOf(m), lumaOf(a), crOf(m), lumaOf(b));
#elif KVN_YUV_PLANE == 3
    fragColor = vec4(texture(u_tex, v_uv).rgb, 1.0).bgra;
#elif KVN_YUV_PLANE == 4
    fragColor = texture(u_tex, v_uv).bgra;
#else
    vec4 c = texture(u_tex, v_uv);
    fragColor = vec4(c.a > 0.0 ? c.rgb / c.a : vec3(0.0), c.a).bgra;
#endif
}
#else
void main()
{
    if (p.u_plane == 0) {
        fragColor = vec4(lumaOf(rgbAt(v_uv)), 0.0, 0.0, 1.0);
    } else if (p.u_plane == 1) {
        vec2 h = 0.5 * p.u_texel;
        vec3 c = (rgbAt(v_uv + vec2(-h.x, -h.y)) + rgbAt(v_uv + vec2(h.x, -h.y))
                  + rgbAt(v_uv + vec2(-h.x, h.y)) + rgbAt(v_uv + vec2(h.x, h.y))) * 0.25;
        fragColor = vec4(cbOf(c), crOf(c), 0.0, 1.0);
    } else if (p.u_plane == 2) {
        vec3 a = rgbAt(v_uv - vec2(0.5 * p.u_texel.x, 0.0));
        vec3 b = rgbAt(v_uv + vec2(0.5 * p.u_texel.x, 0.0));
        vec3 m = (a + b) * 0.5;
        fragColor = vec4(cbOf(m), lumaOf(a), crOf(m), lumaOf(b));
    } else if (p.u_plane == 3) {
        fragColor = vec4(texture(u_tex, v_uv).rgb, 1.0).bgra;
    } else if (p.u_plane == 4) {
        fragColor = texture(u_tex, v_uv).bgra;
    } else {
        vec4 c = texture(u_tex, v_uv);
        fragColor = vec4(rgbAt(v_uv), c.a).bgra;
    }
}
#endif
