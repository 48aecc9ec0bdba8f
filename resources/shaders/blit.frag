#version 440
// A textured or filled quad with an optional border and rounded corners.
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec2 v_local;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 1) uniform fsu {
    vec4 u_tint;
    vec4 u_borderColour;
    vec4 u_fill;
    vec2 u_sizePx;
    float u_opacity;
    float u_border;
    float u_radius;
    int u_noTex;
    int u_swapRB;
} p;

layout(binding = 2) uniform sampler2D u_tex;

#if defined(KVN_BLIT_PLAIN)
// Neither border nor rounded corners nor fill: the texel, tinted and faded
// (red and blue swapped in the swapping build).
void main()
{
    vec4 c = texture(u_tex, v_uv);
    vec4 o = vec4(c.rgb * p.u_tint.rgb, c.a) * p.u_opacity;
#if defined(KVN_BLIT_SWAP)
    fragColor = o.bgra;
#else
    fragColor = o;
#endif
}
#else
void main()
{
    vec4 c = p.u_noTex != 0 ? p.u_fill : texture(u_tex, v_uv);
    c.rgb *= p.u_tint.rgb;
    vec2 pos = (v_local - 0.5) * p.u_sizePx;
    vec2 q = abs(pos) - p.u_sizePx * 0.5 + p.u_radius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - p.u_radius;
    float inside = (p.u_radius > 0.0 || p.u_border > 0.0) ? 1.0 - smoothstep(-1.0, 0.0, d) : 1.0;
    if (p.u_border > 0.0)
        c = mix(c, p.u_borderColour, smoothstep(-1.0, 0.0, d + p.u_border));
    vec4 o = c * inside * p.u_opacity;
    fragColor = p.u_swapRB != 0 ? o.bgra : o;
}
#endif
